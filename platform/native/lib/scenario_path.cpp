/*
 * Turns scenario path and expression text into small parsed structures, checks them against the
 * registered component types, and reads or writes the values they point at in a running world. The
 * work comes in three stages: a character-level parser, a static walk that needs only the type
 * registry, and a run-time walk that follows live objects. Both walks move a single node along the
 * path's segments and carry the text covered so far in `where`, so an error can name the exact
 * step that failed. The run-time walk separates a path that is wrong, which throws, from one whose
 * object is known to the scene catalog but absent now, which becomes a Gone node and mostly reads
 * as null. The static and run-time steps apply the same rules about lists, values, fields and
 * properties, so a change to one walk usually needs the same change in the other.
 */
#include "native/scenario_path.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/physics_components.h"
#include "engine/services/settings_store.h"
#include "engine/state_hash.h"
#include "engine/ui/elements.h"
#include "engine/world.h"

namespace native {

namespace {

using engine::ClassInfo;
using engine::Component;
using engine::FieldInfo;
using engine::GameObject;
using engine::ObjectRef;
using engine::Registry;

std::string inQuotes(std::string_view s) {
  std::string out(1, '"');
  out.append(s);
  out.push_back('"');
  return out;
}

bool isIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// ---- parsing ----

class PathParser {
 public:
  // Keeps only a view, so the caller's text must outlive the parser; the resulting Path holds its
  // own copies.
  explicit PathParser(std::string_view text) : text_(text) {}

  // Reads the root, then segments until the text runs out. For example "@enemy[2]/Mover.speed"
  // gives a Tag root "enemy" with index 2, then a Component segment "Mover" and a Field segment
  // "speed".
  Path parse() {
    Path p;
    p.text = std::string(text_);
    if (text_.empty()) fail("an empty path");
    if (text_[0] == '#') {
      ++pos_;
      p.root = Path::Root::Name;
      // Object names and tags run up to the next '.', '/' or '[', so spaces are allowed in them
      // but those three characters are not. A name root takes no index of its own: in "#Door[0]"
      // the "[0]" becomes an Index segment, which the walks reject because an object is not a
      // list.
      p.name = untilSeparator("an object name after '#'");
    } else if (text_[0] == '@') {
      ++pos_;
      p.root = Path::Root::Tag;
      p.name = untilSeparator("a tag after '@'");
      p.index = optionalIndex();
    } else {
      p.root = Path::Root::Type;
      p.name = identifier("a component type, '#Name' or '@tag'");
      p.index = optionalIndex();
    }
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      PathSegment seg;
      if (c == '.') {
        ++pos_;
        seg.kind = PathSegment::Kind::Field;
        seg.name = identifier("a field or property name after '.'");
        // "param" is special only when another '.' follows. The rest of the text is then the
        // parameter name, dots included, so ".param.run.fast" names "run.fast" and a Param segment
        // always ends its path. A bare ".param" stays an ordinary field.
        if (seg.name == "param" && pos_ < text_.size() && text_[pos_] == '.') {
          ++pos_;
          seg.kind = PathSegment::Kind::Param;
          seg.name = std::string(text_.substr(pos_));
          if (seg.name.empty()) fail("an animation parameter name after \"param.\"");
          pos_ = text_.size();
        }
      } else if (c == '/') {
        ++pos_;
        seg.kind = PathSegment::Kind::Component;
        seg.name = identifier("a component type after '/'");
      } else if (c == '[') {
        seg.kind = PathSegment::Kind::Index;
        // The current character is '[', so optionalIndex either returns a number or throws; the
        // dereference cannot meet an empty optional.
        seg.index = *optionalIndex();
      } else {
        fail("'.field', '/Type' or '[N]' at position " + std::to_string(pos_ + 1) + ", found '" +
             std::string(1, c) + "'");
      }
      p.segments.push_back(std::move(seg));
    }
    return p;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw ScenarioError("path " + inQuotes(text_) + ": expected " + what);
  }

  std::string untilSeparator(const char* what) {
    std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '.' && text_[pos_] != '/' && text_[pos_] != '[') ++pos_;
    if (pos_ == start) fail(what);
    return std::string(text_.substr(start, pos_ - start));
  }

  std::string identifier(const char* what) {
    std::size_t start = pos_;
    while (pos_ < text_.size() && isIdentChar(text_[pos_])) ++pos_;
    // Names the offending character when there is one; at the end of the text there is nothing to
    // quote.
    if (pos_ == start) fail(std::string(what) + (pos_ < text_.size() ? ", found '" + std::string(1, text_[pos_]) + "'" : ""));
    return std::string(text_.substr(start, pos_ - start));
  }

  // Returns nothing, and consumes nothing, when no '[' is next. Once a '[' is seen the index is
  // mandatory: "[12]" gives 12, while "[]", "[-1]", "[1" and a number too large for size_t all
  // throw.
  std::optional<std::size_t> optionalIndex() {
    if (pos_ >= text_.size() || text_[pos_] != '[') return std::nullopt;
    ++pos_;
    std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    std::size_t value = 0;
    auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
    if (pos_ == start || ec != std::errc() || end != text_.data() + pos_)
      fail("a whole number from 0 inside '[' ']'");
    if (pos_ >= text_.size() || text_[pos_] != ']') fail("']' after the index");
    ++pos_;
    return value;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// ---- properties ----

enum class Property { None, Active, Exists, Position, LocalPosition, Scale, Euler, Text, Fill, Interactable,
                      Collider, Kinematic, Playing, Param };

// Exact, case-sensitive lookup. "param" is not in the table because the parser already gives it a
// segment kind of its own.
Property propertyNamed(std::string_view name) {
  static const std::pair<const char*, Property> table[] = {
      {"active", Property::Active},       {"exists", Property::Exists},
      {"position", Property::Position},   {"localPosition", Property::LocalPosition},
      {"scale", Property::Scale},         {"euler", Property::Euler},
      {"text", Property::Text},           {"fill", Property::Fill},
      {"interactable", Property::Interactable}, {"collider", Property::Collider},
      {"kinematic", Property::Kinematic}, {"playing", Property::Playing}};
  for (auto& [n, p] : table)
    if (name == n) return p;
  return Property::None;
}

// Param falls to Unknown because an animator parameter may be a boolean or an integer, which only
// the live animator can tell.
Shape propertyShape(Property p) {
  switch (p) {
    case Property::Active:
    case Property::Exists:
    case Property::Interactable:
    case Property::Collider:
    case Property::Kinematic:
    case Property::Playing:
      return Shape::Bool;
    case Property::Position:
    case Property::LocalPosition:
    case Property::Scale:
    case Property::Euler:
      return Shape::Vec3;
    case Property::Text:
      return Shape::String;
    case Property::Fill:
      return Shape::Number;
    default:
      return Shape::Unknown;
  }
}

// Turns a misspelled or unregistered type into an error that quotes the whole path, so callers can
// use the result without a null check.
const ClassInfo& registeredType(const std::string& name, const std::string& pathText) {
  const ClassInfo* info = Registry::instance().find(name);
  if (!info) throw ScenarioError("path " + inQuotes(pathText) + ": unknown component type " + inQuotes(name));
  return *info;
}

// Recognises a list by the wording of the field's `expected` text, so that wording is part of the
// contract here. It is asked only about reference fields, since a plain value could also be
// described as an array.
bool isListField(const FieldInfo& f) { return f.expected.rfind("an array of ", 0) == 0; }
// True for a reference to an object or a list of them, false for references to components. The
// answer decides whether a target without a component still counts as something.
bool holdsObjects(const FieldInfo& f) {
  const std::string plain = engine::FieldCodec<ObjectRef>::expected;
  return f.expected == plain || f.expected == "an array of " + plain;
}

Shape shapeOfValue(const Json& v) {
  if (v.is_boolean()) return Shape::Bool;
  if (v.is_number()) return Shape::Number;
  if (v.is_string()) return Shape::String;
  if (v.is_object()) return Shape::Object;
  if (v.is_array()) {
    // Starts true, so an empty array also counts as all numbers; the size tests below then send it
    // to plain Array. [1, 2, 3] is a Vec3, while [1, 2, 3, 4] and [1, "a", 3] are Arrays.
    bool numbers = true;
    for (auto& x : v) numbers = numbers && x.is_number();
    if (numbers && v.size() == 3) return Shape::Vec3;
    if (numbers && v.size() == 2) return Shape::Vec2;
    return Shape::Array;
  }
  return Shape::Unknown;
}

// Writes a segment back in path syntax, so that `where` grows into a readable prefix of the path
// as a walk advances.
std::string segmentText(const PathSegment& s) {
  std::string out;
  switch (s.kind) {
    case PathSegment::Kind::Field:
      out = ".";
      out += s.name;
      break;
    case PathSegment::Kind::Component:
      out = "/";
      out += s.name;
      break;
    case PathSegment::Kind::Index:
      out = "[";
      out += std::to_string(s.index);
      out += "]";
      break;
    case PathSegment::Kind::Param:
      out = ".param.";
      out += s.name;
      break;
  }
  return out;
}

// Rebuilds the root as it is spelled in a path, such as "#Door" or "@enemy[2]"; the index appears
// only if one was given.
std::string rootText(const Path& p) {
  std::string s = p.root == Path::Root::Name ? "#" : p.root == Path::Root::Tag ? "@" : "";
  s += p.name;
  if (p.index) {
    s += '[';
    s += std::to_string(*p.index);
    s += ']';
  }
  return s;
}

// ---- static check ----

struct StaticNode {
  // What can be known about a place in a path without a scene. UnknownNode stands for the target
  // of a component reference: it is a node, but its type is not known here, so later steps from it
  // are mostly let through and left to the run-time walk.
  enum class Kind { Object, Component, UnknownNode, List, Value };
  Kind kind = Kind::Object;
  const ClassInfo* info = nullptr;  // for Component
  bool listOfObjects = false;       // for List
  Shape shape = Shape::Unknown;     // for Value
  std::string where;
};

[[noreturn]] void failAt(const std::string& where, const std::string& what) {
  throw ScenarioError(inQuotes(where) + " " + what);
}

// Name and tag roots keep the default Object kind, because their components are unknown until run
// time. Only a type root starts with class information, and it throws if that type is not
// registered.
StaticNode staticRoot(const Path& p) {
  StaticNode n;
  n.where = rootText(p);
  if (p.root == Path::Root::Type) {
    n.kind = StaticNode::Kind::Component;
    n.info = &registeredType(p.name, p.text);
  }
  return n;
}

// One step of the static walk; `last` allows a property at the end. Returns true (and sets
// `shape`) when the step was a property.
bool staticStep(StaticNode& n, const PathSegment& seg, bool last, const std::string& pathText, Shape& shape) {
  using K = StaticNode::Kind;
  // Computed before the node changes. Errors below use n.where, the place being stepped from, and
  // n.where moves on only once the step has succeeded.
  std::string where = n.where + segmentText(seg);
  switch (seg.kind) {
    case PathSegment::Kind::Param:
      if (n.kind == K::List || n.kind == K::Value) failAt(n.where, "is not an object, so it has no animation parameters");
      shape = Shape::Unknown;
      return true;
    case PathSegment::Kind::Component:
      if (n.kind == K::List) failAt(n.where, "is a list: pick an element with [N] first");
      if (n.kind == K::Value) failAt(n.where, "is a value, not an object");
      // Only the type's registration is checked; whether the object really carries it is decided
      // at run time. Stepping from a component is allowed too and moves to another component on
      // the same object.
      n.kind = K::Component;
      n.info = &registeredType(seg.name, pathText);
      break;
    case PathSegment::Kind::Index:
      if (n.kind == K::Object || n.kind == K::Component) failAt(n.where, "is not a list");
      if (n.kind == K::List)
        n.kind = n.listOfObjects ? K::Object : K::UnknownNode;
      else if (n.kind == K::Value) {
        // Indexing is refused only for shapes known not to be arrays. A Vec3 field followed by [1]
        // passes, and the element's shape becomes Unknown, because a shape says nothing about its
        // elements; the index range is not checked here.
        if (n.shape != Shape::Unknown && n.shape != Shape::Array && n.shape != Shape::Vec2 && n.shape != Shape::Vec3)
          failAt(n.where, std::string("is ") + describeShape(n.shape) + ", not a list");
        n.shape = Shape::Unknown;
      }
      break;
    case PathSegment::Kind::Field: {
      Property prop = propertyNamed(seg.name);
      // A declared field takes precedence over a property of the same name. Fields can be looked
      // up only on a component, so on an Object or UnknownNode a property name in last position is
      // taken as the property.
      const FieldInfo* f = n.kind == K::Component ? n.info->field(seg.name) : nullptr;
      if (!f && last && prop != Property::None && n.kind != K::List && n.kind != K::Value) {
        shape = propertyShape(prop);
        return true;
      }
      if (n.kind == K::Object)
        failAt(n.where, "is an object: name one of its components with /Type before ." + seg.name);
      if (n.kind == K::List) failAt(n.where, "is a list: pick an element with [N] first");
      if (n.kind == K::Value) failAt(n.where, "is a value, not a reference, so it has no ." + seg.name);
      if (n.kind == K::UnknownNode) break;  // a field or a reference: known only at run time
      if (!f) failAt(n.where, std::string("has no field ") + inQuotes(seg.name) + (last ? " and that is no property" : ""));
      if (f->isReference) {
        if (isListField(*f)) {
          n.kind = K::List;
          n.listOfObjects = holdsObjects(*f);
        } else {
          n.kind = holdsObjects(*f) ? K::Object : K::UnknownNode;
        }
      } else {
        n.kind = K::Value;
        // Values have no declared shape, so it is inferred from what the field holds in the
        // class's prototype. Without a prototype, or when that value is null, the shape stays
        // Unknown and accepts anything.
        n.shape = n.info->prototype ? shapeOfValue(f->read(*n.info->prototype)) : Shape::Unknown;
      }
      // `info` describes a component node only; the node is now a value, a list or a reference
      // target, so the old class must not be consulted again.
      n.info = nullptr;
      break;
    }
  }
  n.where = where;
  return false;
}

// A path that stops at an object or component reads as the object's name, hence Name. This must
// agree with what nodeValue returns at run time.
Shape finalShape(const StaticNode& n) {
  switch (n.kind) {
    case StaticNode::Kind::Object:
    case StaticNode::Kind::Component:
      return Shape::Name;
    case StaticNode::Kind::UnknownNode:
      return Shape::Unknown;
    case StaticNode::Kind::List:
      return Shape::Array;
    case StaticNode::Kind::Value:
      return n.shape;
  }
  return Shape::Unknown;
}

// ---- run-time walk ----

struct Node {
  // Gone is the default and covers both an empty or dead reference and a root the catalog knows
  // but the world does not currently hold. The other kinds decide which of the members below are
  // meaningful.
  enum class Kind { Gone, Object, Component, List, Value };
  Kind kind = Kind::Gone;
  ObjectRef object;
  Component* component = nullptr;
  std::vector<engine::RefTarget> list;
  bool listOfObjects = false;
  Json value;
  std::string where;
};

// Converts a reference target into a node. A component reference whose component is missing is
// Gone even if its object lives; an object reference needs only a live object. The caller must
// fill in `where`.
Node fromTarget(const engine::RefTarget& t, bool holdsObject) {
  Node n;
  if (t.component && t.object.alive()) {
    n.kind = Node::Kind::Component;
    n.object = t.object;
    n.component = t.component;
  } else if (holdsObject && t.object.alive()) {
    n.kind = Node::Kind::Object;
    n.object = t.object;
  }
  return n;
}

// Collects in world order, then in component order within each object, which is what gives
// "Type[N]" its numbering. The type name must match exactly, so a component of a derived class is
// not found under its base's name.
std::vector<Component*> componentsOfType(const engine::World& world, std::string_view type) {
  std::vector<Component*> out;
  for (ObjectRef ref : world.objects())
    if (GameObject* o = ref.get())
      for (auto& c : o->components())
        if (type == c->typeName()) out.push_back(c.get());
  return out;
}

Node runtimeRoot(const Path& p, const EvalContext& ctx) {
  Node n;
  n.where = rootText(p);
  // A missing index means the first match, so "Coin" and "Coin[0]" find the same component.
  std::size_t want = p.index.value_or(0);
  std::string countText = p.index ? " [" + std::to_string(want) + "]" : "";
  switch (p.root) {
    case Path::Root::Type: {
      registeredType(p.name, p.text);
      std::vector<Component*> found = componentsOfType(ctx.world, p.name);
      // With too few matches the node stays Gone if the catalog lists the type, and throws
      // otherwise. Given two Coin components left and Coin in the catalog, "Coin[2]" is Gone,
      // which lets a scenario ask about something that has been destroyed or has not appeared yet.
      if (want < found.size()) {
        n.kind = Node::Kind::Component;
        n.component = found[want];
        n.object = found[want]->objectRef();
      } else if (!ctx.catalog.types.count(p.name)) {
        failAt(n.where, found.empty() ? "names nothing: the scene has no " + p.name
                                      : "names nothing: the scene has " + std::to_string(found.size()) + " " + p.name);
      }
      break;
    }
    case Path::Root::Name: {
      ObjectRef o = ctx.world.findByName(p.name);
      if (o) {
        n.kind = Node::Kind::Object;
        n.object = o;
      } else if (!ctx.catalog.names.count(p.name)) {
        failAt(n.where, "names nothing: the scene has no object named " + inQuotes(p.name));
      }
      break;
    }
    case Path::Root::Tag: {
      std::vector<ObjectRef> found = ctx.world.findWithTag(p.name);
      if (want < found.size()) {
        n.kind = Node::Kind::Object;
        n.object = found[want];
      } else if (!ctx.catalog.tags.count(p.name)) {
        failAt(n.where, found.empty() ? "names nothing: no object has the tag " + inQuotes(p.name)
                                      : "names nothing: " + std::to_string(found.size()) + " objects have the tag " +
                                            inQuotes(p.name));
      }
      break;
    }
  }
  return n;
}

// Advances a node by one segment, which must not be a property; walk takes properties out before
// calling this.
void runtimeStep(Node& n, const PathSegment& seg, const std::string& pathText) {
  using K = Node::Kind;
  std::string where = n.where + segmentText(seg);
  // Checked before the Gone test, so a misspelled type is reported even when there is no object
  // left to search.
  if (seg.kind == PathSegment::Kind::Component) registeredType(seg.name, pathText);
  // Gone is passed along: further steps do nothing but extend the text, so a path through an empty
  // reference ends as null instead of an error.
  if (n.kind == K::Gone) {
    n.where = where;
    return;
  }
  switch (seg.kind) {
    case PathSegment::Kind::Param:
      failAt(n.where, "cannot be followed by .param");  // handled as a property before this
    case PathSegment::Kind::Component: {
      if (n.kind == K::List) failAt(n.where, "is a list: pick an element with [N] first");
      if (n.kind == K::Value) failAt(n.where, "is a value, not an object");
      GameObject* o = n.object.get();
      Component* found = nullptr;
      for (auto& c : o->components())
        if (seg.name == c->typeName()) {
          found = c.get();
          break;
        }
      // A live object lacking the component is an error, unlike a missing object, which is Gone.
      // The message uses the path including this step, since this step is what names nothing.
      if (!found) failAt(where, "names nothing: " + inQuotes(o->name()) + " has no " + seg.name);
      n.kind = K::Component;
      n.component = found;
      break;
    }
    case PathSegment::Kind::Index: {
      if (n.kind == K::List) {
        if (seg.index >= n.list.size())
          failAt(where, "names nothing: " + n.where + " has " + std::to_string(n.list.size()) + " elements");
        // An element may itself be an empty or dead reference and then becomes Gone, whereas an
        // index beyond the list throws. `next` already carries the new `where`, so the assignment
        // at the end of the function is skipped.
        Node next = fromTarget(n.list[seg.index], n.listOfObjects);
        next.where = where;
        n = std::move(next);
        return;
      }
      if (n.kind == K::Value && n.value.is_array()) {
        if (seg.index >= n.value.size())
          failAt(where, "names nothing: " + n.where + " has " + std::to_string(n.value.size()) + " elements");
        // The element lives inside n.value, so it is copied out before n.value is replaced. With
        // [4, 5, 6] and index 1 the node becomes the value 5.
        Json element = n.value[seg.index];
        n.value = std::move(element);
        break;
      }
      failAt(n.where, "is not a list");
    }
    case PathSegment::Kind::Field: {
      if (n.kind == K::Object)
        failAt(n.where, "is an object: name one of its components with /Type before ." + seg.name);
      if (n.kind == K::List) failAt(n.where, "is a list: pick an element with [N] first");
      if (n.kind == K::Value) failAt(n.where, "is a value, not a reference, so it has no ." + seg.name);
      const ClassInfo* info = Registry::instance().of(*n.component);
      const FieldInfo* f = info ? info->field(seg.name) : nullptr;
      if (!f) failAt(n.where, std::string("is a ") + n.component->typeName() + ", which has no field " + inQuotes(seg.name));
      if (!f->isReference) {
        // A plain field ends the chain of objects. The value is a snapshot of the field, and the
        // component and object are cleared so that nothing later mistakes this node for a live
        // one.
        n.kind = K::Value;
        n.value = f->read(*n.component);
        n.component = nullptr;
        n.object = {};
        break;
      }
      std::vector<engine::RefTarget> targets = f->targets(*n.component);
      if (isListField(*f)) {
        n.kind = K::List;
        n.list = std::move(targets);
        n.listOfObjects = holdsObjects(*f);
        n.component = nullptr;
        n.object = {};
        break;
      }
      // A single reference with no target becomes a Gone node, so an unset reference reads as
      // null.
      Node next = targets.empty() ? Node{} : fromTarget(targets.front(), holdsObjects(*f));
      next.where = where;
      n = std::move(next);
      return;
    }
  }
  n.where = where;
}

// Gives null for a dead or empty target, so a list keeps its length and its positions when some of
// its elements are gone.
Json nameOf(const engine::RefTarget& t, bool holdsObject) {
  Node n = fromTarget(t, holdsObject);
  return n.kind == Node::Kind::Gone ? Json(nullptr) : Json(n.object.name());
}

// The value of a path that does not end in a property. A component has no name of its own and is
// reported by its object's name; a list becomes an array of names and nulls.
Json nodeValue(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Gone:
      return nullptr;
    case Node::Kind::Object:
    case Node::Kind::Component:
      return n.object.name();
    case Node::Kind::List: {
      Json out = Json::array();
      for (auto& t : n.list) out.push_back(nameOf(t, n.listOfObjects));
      return out;
    }
    case Node::Kind::Value:
      return n.value;
  }
  return nullptr;
}

Json vec3(engine::Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// The node's own component when it is a T, else the first T on its object.
template <class T>
T* componentFor(const Node& n) {
  // The node's own component is tried first because an object can carry several of one kind.
  // "AudioSource[1].playing" must ask the source the path picked, not the first one on that
  // object.
  if (n.component)
    if (T* t = dynamic_cast<T*>(n.component)) return t;
  return n.object.getComponent<T>();
}

template <class T>
T& requireComponent(const Node& n, const char* what) {
  T* t = componentFor<T>(n);
  if (!t) failAt(n.where, std::string("has no ") + what + " (" + T::kTypeName + ")");
  return *t;
}

Json propertyValue(const Node& n, Property prop, const std::string& param) {
  if (n.kind == Node::Kind::List) failAt(n.where, "is a list, not an object");
  if (n.kind == Node::Kind::Value) failAt(n.where, "is a value, not an object");
  // Gone objects are dealt with before any component is touched: `exists` and `active` answer
  // false, and every other property answers null. The switch below may therefore assume a live
  // object.
  bool gone = n.kind == Node::Kind::Gone || !n.object.alive();
  if (prop == Property::Exists) return !gone;
  if (prop == Property::Active) return !gone && n.object.activeInHierarchy();
  if (gone) return nullptr;
  switch (prop) {
    case Property::Position:
      return vec3(n.object.position());
    case Property::LocalPosition:
      return vec3(n.object.localPosition());
    case Property::Scale:
      return vec3(n.object.localScale());
    case Property::Euler:
      return vec3(n.object.eulerAngles());
    case Property::Text: {
      // A TextLabel wins over a RichTextLabel when the object has both.
      if (auto* label = componentFor<engine::TextLabel>(n)) return label->text();
      if (auto* rich = componentFor<engine::RichTextLabel>(n)) return rich->text();
      failAt(n.where, "has no text label (TextLabel or RichTextLabel)");
    }
    case Property::Fill:
      return requireComponent<engine::Image>(n, "image").fillAmount();
    case Property::Interactable:
      return requireComponent<engine::Button>(n, "button").interactable;
    case Property::Collider:
      return requireComponent<engine::Collider>(n, "collider").enabled();
    case Property::Kinematic:
      return requireComponent<engine::Rigidbody>(n, "body").isKinematic;
    case Property::Playing:
      return requireComponent<engine::AudioSource>(n, "audio source").isPlaying();
    case Property::Param: {
      auto& animator = requireComponent<engine::Animator>(n, "animation controller");
      // Booleans are searched before integers, so a name present in both yields the boolean. An
      // unknown parameter throws instead of reading as null.
      if (auto it = animator.boolValues().find(param); it != animator.boolValues().end()) return it->second;
      if (auto it = animator.intValues().find(param); it != animator.intValues().end()) return it->second;
      failAt(n.where, "has no animation parameter " + inQuotes(param));
    }
    default:
      return nullptr;
  }
}

// The result of a walk. While `property` is None the node itself is the answer; otherwise the node
// is what the property is to be read from, and `param` matters only for Param.
struct Walked {
  Node node;
  Property property = Property::None;
  std::string param;
};

// Walks the whole path; the last segment is a property when the node it applies to has no
// field of that name.
Walked walk(const Path& p, const EvalContext& ctx) {
  Walked w;
  w.node = runtimeRoot(p, ctx);
  for (std::size_t i = 0; i < p.segments.size(); ++i) {
    const PathSegment& seg = p.segments[i];
    bool last = i + 1 == p.segments.size();
    if (seg.kind == PathSegment::Kind::Param) {
      w.property = Property::Param;
      w.param = seg.name;
      return w;
    }
    if (last && seg.kind == PathSegment::Kind::Field) {
      Property prop = propertyNamed(seg.name);
      bool isField = false;
      if (w.node.kind == Node::Kind::Component)
        if (const ClassInfo* info = Registry::instance().of(*w.node.component)) isField = info->field(seg.name) != nullptr;
      // The same precedence as in staticStep: a real field wins, and lists and values have no
      // properties. A Gone node does take the property, so "#Boss.exists" gives false once Boss
      // has been destroyed, provided the catalog knows the name.
      if (prop != Property::None && !isField && w.node.kind != Node::Kind::List && w.node.kind != Node::Kind::Value) {
        w.property = prop;
        return w;
      }
    }
    runtimeStep(w.node, seg, p.text);
  }
  return w;
}

// Undoes the noise of a float widened to double. 0.1f widens to 0.10000000149011612; printing it
// as a float gives the shortest text, "0.1", which is parsed back as the double 0.1.
double tidyDouble(double d) {
  if (d == 0) return 0;  // no "-0.0"
  float f = static_cast<float>(d);
  // A double that is not exactly a float did not lose precision this way and is returned
  // untouched. NaN also leaves here, since it is unequal to itself, and infinity fails the second
  // test.
  if (static_cast<double>(f) != d || !std::isfinite(f)) return d;
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec != std::errc()) return d;
  double out = d;
  std::from_chars(buf, end, out);
  return out;
}

// Integers and floats share one name on purpose: checkFoundKind compares these strings, and 1
// against 1.0 must count as the same kind.
const char* jsonKind(const Json& v) {
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "a boolean";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a string";
  if (v.is_array()) return "an array";
  return "an object";
}

bool isNumberVector(const Json& v) {
  if (!v.is_array() || (v.size() != 2 && v.size() != 3)) return false;
  for (auto& x : v)
    if (!x.is_number()) return false;
  return true;
}

}  // namespace

// ---- public ----

Path parsePath(std::string_view text) { return PathParser(text).parse(); }

// The reserved words are tried first and everything else is parsed as a path. Only the exact word
// or the "store." and "count." prefixes match, so "storefront" is a path, and the text after a
// prefix is taken whole: "store.a.b" has the key "a.b".
Expr parseExpr(std::string_view text) {
  Expr e;
  e.text = std::string(text);
  auto after = [&](std::string_view prefix) { return text.substr(prefix.size()); };
  if (text == "store") {
    e.kind = Expr::Kind::Store;
  } else if (text.rfind("store.", 0) == 0) {
    e.kind = Expr::Kind::StoreKey;
    e.key = std::string(after("store."));
    if (e.key.empty()) throw ScenarioError("expression \"store.\": expected a key after \"store.\"");
  } else if (text.rfind("count.", 0) == 0) {
    e.kind = Expr::Kind::Count;
    e.key = std::string(after("count."));
    if (e.key.empty()) throw ScenarioError("expression \"count.\": expected a tag after \"count.\"");
  } else if (text == "count") {
    throw ScenarioError("expression \"count\": expected a tag, as in \"count.TAG\"");
  } else if (text == "events") {
    e.kind = Expr::Kind::Events;
  } else if (text == "log") {
    e.kind = Expr::Kind::Log;
  } else if (text == "scene") {
    e.kind = Expr::Kind::Scene;
  } else if (text == "hash") {
    e.kind = Expr::Kind::Hash;
  } else {
    e.kind = Expr::Kind::Path;
    e.path = parsePath(text);
  }
  return e;
}

// The phrases are made to follow "is" in error messages, so keep the article when adding a shape.
const char* describeShape(Shape shape) {
  switch (shape) {
    case Shape::Unknown:
      return "any value";
    case Shape::Bool:
      return "a boolean";
    case Shape::Number:
      return "a number";
    case Shape::String:
      return "a string";
    case Shape::Vec2:
      return "an array of 2 numbers";
    case Shape::Vec3:
      return "an array of 3 numbers";
    case Shape::Name:
      return "an object name (a string) or null";
    case Shape::Array:
      return "an array";
    case Shape::Object:
      return "an object";
  }
  return "any value";
}

// Finds the shape an expression will have without a world, throwing if the path cannot be valid.
// The shapes of the non-path kinds must stay in step with what evaluate returns for them.
Shape checkExpr(const Expr& expr) {
  switch (expr.kind) {
    case Expr::Kind::Store:
      return Shape::Object;
    case Expr::Kind::StoreKey:
    case Expr::Kind::Count:
      return Shape::Number;
    case Expr::Kind::Events:
    case Expr::Kind::Log:
      return Shape::Array;
    case Expr::Kind::Scene:
    case Expr::Kind::Hash:
      return Shape::String;
    case Expr::Kind::Path:
      break;
  }
  const Path& p = expr.path;
  StaticNode n = staticRoot(p);
  for (std::size_t i = 0; i < p.segments.size(); ++i) {
    Shape shape = Shape::Unknown;
    // A property is the last thing on a path, so its shape is final and the node is no longer of
    // interest.
    if (staticStep(n, p.segments[i], i + 1 == p.segments.size(), p.text, shape)) return shape;
  }
  return finalShape(n);
}

Shape checkSettablePath(const Path& p) {
  if (p.segments.empty() || p.segments.back().kind != PathSegment::Kind::Field)
    throw ScenarioError("path " + inQuotes(p.text) + ": expected a path ending in .field");
  // Only the steps before the last are walked. The last name is looked up as a field below, so
  // properties such as ".position" are refused here unless the component has a field of that name.
  StaticNode n = staticRoot(p);
  for (std::size_t i = 0; i + 1 < p.segments.size(); ++i) {
    Shape ignored = Shape::Unknown;
    if (staticStep(n, p.segments[i], false, p.text, ignored)) break;
  }
  const std::string& name = p.segments.back().name;
  if (n.kind == StaticNode::Kind::Object)
    failAt(n.where, "is an object: name one of its components with /Type before ." + name);
  if (n.kind == StaticNode::Kind::List) failAt(n.where, "is a list: pick an element with [N] first");
  if (n.kind == StaticNode::Kind::Value) failAt(n.where, "is a value, not a reference");
  // Past a component reference the type is unknown, so the check is left to writePath.
  if (n.kind != StaticNode::Kind::Component) return Shape::Unknown;
  const FieldInfo* f = n.info->field(name);
  if (!f) failAt(n.where, std::string("has no field ") + inQuotes(name));
  if (f->isReference) failAt(n.where + "." + name, "holds a reference; references cannot be set at run time");
  return n.info->prototype ? shapeOfValue(f->read(*n.info->prototype)) : Shape::Unknown;
}

void checkValueShape(const Json& value, Shape shape, const std::string& what) {
  // Null is accepted for every shape, since any path through a gone object may read as null.
  if (value.is_null()) return;
  bool ok = true;
  switch (shape) {
    case Shape::Unknown:
      break;
    case Shape::Bool:
      ok = value.is_boolean();
      break;
    case Shape::Number:
      ok = value.is_number();
      break;
    case Shape::String:
    case Shape::Name:
      ok = value.is_string();
      break;
    case Shape::Vec2:
      ok = isNumberVector(value) && value.size() == 2;
      break;
    case Shape::Vec3:
      ok = isNumberVector(value) && value.size() == 3;
      break;
    case Shape::Array:
      ok = value.is_array();
      break;
    case Shape::Object:
      ok = value.is_object();
      break;
  }
  if (!ok)
    throw ScenarioError(what + ": the value is " + describeShape(shape) + ", but the scenario gives " +
                        engine::detail::describeJson(value));
}

// Gathers the names, tags and component types the scene text mentions. runtimeRoot uses them to
// tell an object that is merely absent from a root that was never in the scene.
SceneCatalog SceneCatalog::fromSceneText(std::string_view text) {
  SceneCatalog c;
  c.tags.insert("Untagged");
  // Parsing without exceptions: malformed text yields a discarded value, which is not an object,
  // so the result is a catalog holding only "Untagged".
  Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (!root.is_object()) return c;
  // Templates count as well, so an object described only there reads as Gone, not as an error,
  // while it is absent from the world.
  for (const char* section : {"objects", "templates"}) {
    auto list = root.find(section);
    if (list == root.end() || !list->is_array()) continue;
    for (const Json& o : *list) {
      if (!o.is_object()) continue;
      // The id stands in only when there is no string name; an object with both is known by its
      // name alone.
      if (auto n = o.find("name"); n != o.end() && n->is_string())
        c.names.insert(n->get<std::string>());
      else if (auto id = o.find("id"); id != o.end() && id->is_string())
        c.names.insert(id->get<std::string>());
      if (auto t = o.find("tag"); t != o.end() && t->is_string()) c.tags.insert(t->get<std::string>());
      if (auto comps = o.find("components"); comps != o.end() && comps->is_object())
        for (auto& [type, fields] : comps->items()) c.types.insert(type);
    }
  }
  return c;
}

// Every segment is followed as a real step, so property names get no special treatment here: a
// last ".active" must be a field holding a reference or the call throws.
PathTarget resolveObject(const Path& path, const EvalContext& ctx) {
  Node n = runtimeRoot(path, ctx);
  for (const PathSegment& seg : path.segments) {
    if (seg.kind == PathSegment::Kind::Param) failAt(path.text, "ends in an animation parameter, not an object");
    runtimeStep(n, seg, path.text);
  }
  PathTarget t;
  switch (n.kind) {
    case Node::Kind::Gone:
      // Not an error here; the caller sees the flag and decides what a missing object means.
      t.gone = true;
      break;
    case Node::Kind::Object:
    case Node::Kind::Component:
      t.object = n.object;
      t.component = n.component;
      break;
    case Node::Kind::List:
      failAt(path.text, "is a list, not an object: pick an element with [N]");
    case Node::Kind::Value:
      failAt(path.text, "is a value, not an object");
  }
  return t;
}

Json evaluate(const Expr& expr, const EvalContext& ctx) {
  switch (expr.kind) {
    case Expr::Kind::Store: {
      Json out = Json::object();
      for (auto& [key, value] : ctx.store.all()) out[key] = value;
      return out;
    }
    case Expr::Kind::StoreKey:
      return ctx.store.getInt(expr.key);
    case Expr::Kind::Count:
      return ctx.world.findWithTag(expr.key).size();
    case Expr::Kind::Events: {
      Json out = Json::array();
      for (auto& e : ctx.events) out.push_back(e);
      return out;
    }
    case Expr::Kind::Log: {
      Json out = Json::array();
      for (auto& line : ctx.log) out.push_back(line);
      return out;
    }
    case Expr::Kind::Scene:
      return ctx.sceneName;
    case Expr::Kind::Hash:
      return engine::hashText(engine::stateHash(ctx.world));
    case Expr::Kind::Path:
      break;
  }
  Walked w = walk(expr.path, ctx);
  Json value = w.property == Property::None ? nodeValue(w.node) : propertyValue(w.node, w.property, w.param);
  // Only path values are tidied. Float fields and vectors come from the engine in single precision
  // and would otherwise show digits no scenario would write.
  return tidyFloats(std::move(value));
}

// Walks to the component that owns the last field and hands the value to the engine. Unlike
// reading, a Gone node is an error, because there is nothing to write to.
void writePath(const Path& path, const Json& value, const EvalContext& ctx) {
  if (path.segments.empty() || path.segments.back().kind != PathSegment::Kind::Field)
    throw ScenarioError("path " + inQuotes(path.text) + ": expected a path ending in .field");
  Node n = runtimeRoot(path, ctx);
  for (std::size_t i = 0; i + 1 < path.segments.size(); ++i) runtimeStep(n, path.segments[i], path.text);
  const std::string& name = path.segments.back().name;
  if (n.kind == Node::Kind::Gone || (n.kind == Node::Kind::Component && !n.object.alive()))
    failAt(n.where, "is gone, so ." + name + " cannot be set");
  if (n.kind == Node::Kind::Object)
    failAt(n.where, "is an object: name one of its components with /Type before ." + name);
  if (n.kind != Node::Kind::Component) failAt(n.where, "is not a component");
  // An empty string means success; any other text is the reason for the refusal and is passed on
  // with the full path.
  std::string error = engine::writeField(*n.component, name, value);
  if (!error.empty()) failAt(path.text, "cannot be set: " + error);
}

// Compares recursively: integers without tolerance, other numbers within about 0.001, arrays by
// position and objects by key.
bool valuesMatch(const Json& found, const Json& expected) {
  if (found.is_number() && expected.is_number()) {
    if (found.is_number_integer() && expected.is_number_integer()) {
      // Signed and unsigned integers can meet here. Reading both as signed could turn
      // 18446744073709551615 into -1 and match it wrongly, so they are compared as doubles.
      if (found.is_number_unsigned() || expected.is_number_unsigned())
        return found.get<double>() == expected.get<double>();
      return found.get<long long>() == expected.get<long long>();
    }
    // Used as soon as one side is a float. The extra 1e-9 keeps the limit inclusive despite
    // rounding: 1 - 0.999 comes out slightly above 0.001 and must still match.
    return std::fabs(found.get<double>() - expected.get<double>()) <= 0.001 + 1e-9;
  }
  if (found.is_array() && expected.is_array()) {
    if (found.size() != expected.size()) return false;
    for (std::size_t i = 0; i < found.size(); ++i)
      if (!valuesMatch(found[i], expected[i])) return false;
    return true;
  }
  if (found.is_object() && expected.is_object()) {
    // Equal sizes plus every expected key being present means both objects have the same keys, so
    // no second pass over `found` is needed.
    if (found.size() != expected.size()) return false;
    for (auto& [key, value] : expected.items()) {
      auto it = found.find(key);
      if (it == found.end() || !valuesMatch(*it, value)) return false;
    }
    return true;
  }
  return found == expected;
}

// Separates an expectation that could never hold from one that merely does not hold now; the
// former throws. Null on either side is let through, because a gone object reads as null and is
// then an ordinary mismatch.
void checkFoundKind(const Json& found, const Json& expected, const std::string& expr) {
  if (found.is_null() || expected.is_null()) return;
  bool sameKind = std::strcmp(jsonKind(found), jsonKind(expected)) == 0;
  // Number vectors must also agree in length: a found [1, 2, 3] against an expected [1, 2] or
  // ["a"] throws. Other arrays may differ in length, since a list can grow or shrink while the
  // scene runs.
  if (sameKind && isNumberVector(found) && !(isNumberVector(expected) && expected.size() == found.size()))
    sameKind = false;
  if (!sameKind)
    throw ScenarioError(inQuotes(expr) + " is " +
                        (isNumberVector(found) ? "an array of " + std::to_string(found.size()) + " numbers"
                                               : std::string(jsonKind(found))) +
                        ", but the scenario expects " + engine::detail::describeJson(expected));
}

// Works through nested arrays and objects, moving each element out and putting the tidied one back
// in its place. Integers, strings and booleans pass unchanged.
Json tidyFloats(Json value) {
  if (value.is_number_float()) return tidyDouble(value.get<double>());
  if (value.is_array() || value.is_object())
    for (auto& x : value) x = tidyFloats(std::move(x));
  return value;
}

}  // namespace native
