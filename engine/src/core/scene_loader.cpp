/*
 * Turns the JSON text of a scene into game objects in a World, in small steps that a caller can
 * spread over frames. SceneLoad::step runs one piece of the current phase: the text is read, ids
 * are declared, every object is checked, and then the world is filled by creating objects, linking
 * parents, attaching components and applying fields. Problems found while checking are gathered
 * and end the load before the world is touched, while an exception during building becomes a
 * single error. The declarations point into the parsed document, so it has to stay in place until
 * the Release phase. Waking the objects is a separate call, wakeLoaded, made after a load has
 * succeeded.
 */
#include "engine/scene_loader.h"

#include <map>
#include <optional>
#include <set>

#include "engine/json_text.h"
#include "engine/nav_components.h"
#include "engine/physics/physics_world.h"
#include "engine/physics_components.h"
#include "engine/registry.h"
#include "engine/services/services.h"
#include "engine/world.h"

namespace engine {

namespace {

// What is known of an object before it is built. The json pointer leads into the parsed document,
// so that document may not be moved or changed while declarations are in use.
struct Declared {
  const Json* json = nullptr;
  bool isTemplate = false;
  std::vector<std::string> types;
};

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Scene coordinates and scales stay within this: far beyond any campus, and far enough from a
// float's limit that transforms composed down a parent chain stay finite.
constexpr double kCoordinateLimit = 1e6;
// Parent chains are short in every scene of ours (campus: 5); a deep chain would make every
// transform and every destruction recurse that deep.
constexpr std::size_t kMaxParentDepth = 64;
// Obstacles grow by the agents' radius; anything wider than this blocks a whole campus.
constexpr double kMaxAgentRadius = 100;

// Requires each number to fit a float, so that toVec3 can convert without overflow.
bool isVec3(const Json& v) {
  return v.is_array() && v.size() == 3 && detail::isFloatNumber(v[0]) && detail::isFloatNumber(v[1]) &&
         detail::isFloatNumber(v[2]);
}
bool isPlaceVec3(const Json& v) { return isVec3(v) && detail::numbersWithin(v, -kCoordinateLimit, kCoordinateLimit); }
// One number or three are accepted; zero and negative scales pass.
bool isScale(const Json& v) {
  return (detail::isFloatNumber(v) || isVec3(v)) && detail::numbersWithin(v, -kCoordinateLimit, kCoordinateLimit);
}
// The value must have passed isVec3: neither the size nor the types are tested here.
Vec3 toVec3(const Json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

// Answers reference questions from the declarations alone, at a time when no object exists. It
// serves checks but not applying, as the lookups that would return an object or component give
// nothing.
class CheckRefs final : public SceneRefs {
 public:
  explicit CheckRefs(const std::map<std::string, Declared>& declared) : declared_(declared) {}
  bool hasObject(const std::string& id) const override { return declared_.count(id) > 0; }
  bool hasComponent(const std::string& id, const std::string& type) const override {
    auto it = declared_.find(id);
    if (it == declared_.end()) return false;
    for (auto& t : it->second.types)
      if (t == type) return true;
    return false;
  }
  bool hasComponentMatching(const std::string& id, const std::function<bool(const Component&)>& isA) const override {
    auto it = declared_.find(id);
    if (it == declared_.end()) return false;
    for (auto& t : it->second.types)
      if (typeIsA(t, isA)) return true;
    return false;
  }
  // No instance exists yet, so the registered prototype of the type is put to the isA test. A type
  // that is unknown or has no prototype matches nothing.
  bool typeIsA(const std::string& type, const std::function<bool(const Component&)>& isA) const override {
    const ClassInfo* info = Registry::instance().find(type);
    return info && info->prototype && isA(*info->prototype);
  }
  ObjectRef object(const std::string&) const override { return {}; }
  Component* component(const std::string&, const std::string&) const override { return nullptr; }
  Component* componentMatching(const std::string&, const std::function<bool(const Component&)>&) const override {
    return nullptr;
  }

 private:
  const std::map<std::string, Declared>& declared_;
};

// Answers the same questions from the objects that were built, so references can be resolved while
// fields are applied. It holds a reference to the map of built objects, which has to outlive it.
class BuildRefs final : public SceneRefs {
 public:
  explicit BuildRefs(const std::map<std::string, ObjectRef>& built) : built_(built) {}
  bool hasObject(const std::string& id) const override { return built_.count(id) > 0; }
  bool hasComponent(const std::string& id, const std::string& type) const override {
    return component(id, type) != nullptr;
  }
  bool hasComponentMatching(const std::string& id, const std::function<bool(const Component&)>& isA) const override {
    return componentMatching(id, isA) != nullptr;
  }
  bool typeIsA(const std::string& type, const std::function<bool(const Component&)>& isA) const override {
    const ClassInfo* info = Registry::instance().find(type);
    return info && info->prototype && isA(*info->prototype);
  }
  ObjectRef object(const std::string& id) const override {
    auto it = built_.find(id);
    return it == built_.end() ? ObjectRef{} : it->second;
  }
  // Compares the exact type name, so a component of a derived class is not found under the name of
  // its base.
  Component* component(const std::string& id, const std::string& type) const override {
    GameObject* o = object(id).get();
    if (!o) return nullptr;
    for (auto& c : o->components())
      if (type == c->typeName()) return c.get();
    return nullptr;
  }
  // When several components pass, the first in the object's list is taken.
  Component* componentMatching(const std::string& id, const std::function<bool(const Component&)>& isA) const override {
    GameObject* o = object(id).get();
    if (!o) return nullptr;
    for (auto& c : o->components())
      if (isA(*c)) return c.get();
    return nullptr;
  }

 private:
  const std::map<std::string, ObjectRef>& built_;
};

// Gathers errors instead of stopping at the first. Both sections must go through collect before
// checkObject is called, because parents and references may name objects further down the file,
// and the parent depths it remembers hold only while the declarations stay unchanged.
class Checker {
 public:
  Checker(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

  void error(const std::string& where, const std::string& what) { errors_.push_back(file_ + ": " + where + ": " + what); }

  // Records each object under its id. Entries that are not objects or have no usable id are
  // reported and left out, so later phases do not meet them.
  void collect(const Json& list, bool isTemplate, std::map<std::string, Declared>& declared) {
    const char* section = isTemplate ? "templates" : "objects";
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& o = list[i];
      std::string where = std::string(section) + "[" + std::to_string(i) + "]";
      if (!o.is_object()) {
        error(where, "expected an object, found " + detail::describeJson(o));
        continue;
      }
      auto id = o.find("id");
      if (id == o.end() || !id->is_string() || id->get<std::string>().empty()) {
        error(where, "expected a non-empty string \"id\"");
        continue;
      }
      std::string key = id->get<std::string>();
      // One map serves both sections, so an id may not be shared by an object and a template. The
      // first entry keeps the id and the later one is reported.
      if (declared.count(key)) {
        error("object " + inQuotes(key), "duplicate id (" + where + ")");
        continue;
      }
      Declared d;
      d.json = &o;
      d.isTemplate = isTemplate;
      auto comps = o.find("components");
      // Type names are taken as they stand; checkObject reports the unknown ones.
      if (comps != o.end() && comps->is_object())
        for (auto& [type, value] : comps->items()) d.types.push_back(type);
      declared[key] = d;
    }
  }

  // Reports each problem of one object and goes on to the next key or component, so a single load
  // can list many mistakes at once. The build phases use values without testing them again and
  // depend on what is refused here.
  void checkObject(const std::string& id, const Declared& d, const std::map<std::string, Declared>& declared) {
    static const std::set<std::string> known = {"id",    "name",  "tag",   "parent",
                                                "active", "position", "euler", "scale", "components"};
    std::string where = "object " + inQuotes(id);
    const Json& o = *d.json;
    for (auto& [key, value] : o.items())
      if (!known.count(key)) error(where, "unknown key " + inQuotes(key));
    // A missing key is fine, but one that is present with null is reported as the wrong type.
    auto expectType = [&](const char* key, bool (*ok)(const Json&), const char* what) {
      auto it = o.find(key);
      if (it != o.end() && !ok(*it))
        error(where + ", " + inQuotes(key), std::string("expected ") + what + ", found " + detail::describeJson(*it));
    };
    expectType("name", [](const Json& v) { return v.is_string(); }, "a string");
    expectType("tag", [](const Json& v) { return v.is_string(); }, "a string");
    expectType("active", [](const Json& v) { return v.is_boolean(); }, "a boolean");
    expectType("position", isPlaceVec3, "an array of 3 numbers from -1e6 to 1e6");
    expectType("euler", isVec3, "an array of 3 numbers");
    expectType("scale", isScale, "a number or an array of 3 numbers, from -1e6 to 1e6");
    // A null parent means the same as no parent.
    if (auto p = o.find("parent"); p != o.end() && !p->is_null()) {
      if (!p->is_string()) {
        error(where + ", \"parent\"", "expected an object id, found " + detail::describeJson(*p));
      } else {
        // The questions go from basic to costly: whether the parent exists, whether both are
        // templates or both scene objects, whether the chain loops, and how deep it is. A depth of
        // 64 is accepted and 65 is not.
        auto it = declared.find(p->get<std::string>());
        if (it == declared.end())
          error(where + ", \"parent\"", "no object has the id " + inQuotes(p->get<std::string>()));
        else if (it->second.isTemplate != d.isTemplate)
          error(where + ", \"parent\"", d.isTemplate ? "a template's parent must be a template"
                                                     : "a scene object's parent must be a scene object");
        else if (std::size_t depth = chainDepth(id, declared); depth == kLoops)
          error(where + ", \"parent\"", "the parent chain loops back to this object");
        else if (depth > kMaxParentDepth)
          error(where + ", \"parent\"", "the parent chain is " + std::to_string(depth) +
                                            " objects deep; at most " + std::to_string(kMaxParentDepth) + " are allowed");
      }
    }
    auto comps = o.find("components");
    if (comps == o.end()) return;
    if (!comps->is_object()) {
      error(where + ", \"components\"", "expected an object of components by type name");
      return;
    }
    CheckRefs refs(declared);
    // An unknown type or a value that is not an object skips just that component, and an unknown
    // field just that field.
    for (auto& [type, fields] : comps->items()) {
      std::string cwhere = where + ", component " + type;
      const ClassInfo* info = Registry::instance().find(type);
      if (!info) {
        error(cwhere, "unknown component type");
        continue;
      }
      if (!fields.is_object()) {
        error(cwhere, "expected an object of fields, found " + detail::describeJson(fields));
        continue;
      }
      for (auto& [name, value] : fields.items()) {
        const FieldInfo* f = info->field(name);
        if (!f) {
          error(cwhere + ", field " + inQuotes(name), "unknown field");
          continue;
        }
        std::string e = f->check(value, refs);
        if (!e.empty())
          error(cwhere + ", field " + inQuotes(name), "expected " + e + ", found " + detail::describeJson(value));
      }
    }
  }

 private:
  // The largest std::size_t, which no real chain length reaches, so it can share the map with true
  // depths.
  static constexpr std::size_t kLoops = static_cast<std::size_t>(-1);

  // The declared parent of an object, or null.
  static const std::string* parentOf(const std::string& id, const std::map<std::string, Declared>& declared) {
    auto it = declared.find(id);
    if (it == declared.end()) return nullptr;
    auto p = it->second.json->find("parent");
    // A parent that is missing, null, not a string or undeclared ends the chain; checkObject
    // reports the faulty ones itself.
    if (p == it->second.json->end() || !p->is_string()) return nullptr;
    const std::string& name = p->get_ref<const std::string&>();
    return declared.count(name) ? &name : nullptr;
  }

  // How many parents lie above `start` (kLoops when its chain loops). Each object's answer is
  // kept, so checking every object of a scene walks each link once.
  std::size_t chainDepth(const std::string& start, const std::map<std::string, Declared>& declared) {
    std::vector<std::string> path;
    std::set<std::string> onPath;
    std::string at = start;
    long long parentDepth = -1;  // of the object above the last one on the path; -1: none
    bool loops = false;
    for (;;) {
      // An answer from an earlier call ends the walk. For a looping chain the converted depth is
      // meaningless, and the flag keeps it from being used.
      if (auto known = depths_.find(at); known != depths_.end()) {
        loops = known->second == kLoops;
        parentDepth = static_cast<long long>(known->second);
        break;
      }
      // Meeting an id a second time on the same walk means that the chain has closed on itself.
      if (!onPath.insert(at).second) {
        loops = true;
        break;
      }
      path.push_back(at);
      const std::string* parent = parentOf(at, declared);
      if (!parent) break;
      at = *parent;
    }
    // Back down the path: each object is one deeper than its parent.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      if (!loops) ++parentDepth;
      depths_[*it] = loops ? kLoops : static_cast<std::size_t>(parentDepth);
    }
    return depths_.at(start);
  }

  std::map<std::string, std::size_t> depths_;
  std::string file_;
  std::vector<std::string>& errors_;
};

// The top level of a parsed scene: its keys, name, index, ground and navigation settings.
void checkTopLevel(const Json& root, Checker& checker) {
  static const std::set<std::string> known = {"name", "index", "ground", "objects", "templates", "navigation"};
  // Unknown keys are errors, so a misspelt setting is reported rather than silently ignored.
  for (auto& [key, value] : root.items())
    if (!known.count(key)) checker.error("top level", "unknown key " + inQuotes(key));
  if (auto n = root.find("name"); n != root.end() && !n->is_string())
    checker.error("\"name\"", "expected a string, found " + detail::describeJson(*n));
  if (auto n = root.find("index"); n != root.end() && !n->is_number_integer())
    checker.error("\"index\"", "expected an integer, found " + detail::describeJson(*n));
  // Null is a legal ground and is passed on to physics as no height at all.
  if (auto n = root.find("ground"); n != root.end() && !n->is_null() &&
                                    !(n->is_number() && detail::numbersWithin(*n, -kCoordinateLimit, kCoordinateLimit)))
    checker.error("\"ground\"", "expected a number from -1e6 to 1e6 or null, found " + detail::describeJson(*n));
  if (auto n = root.find("navigation"); n != root.end()) {
    if (!n->is_object())
      checker.error("\"navigation\"", "expected an object");
    else
      for (auto& [key, value] : n->items()) {
        // The cell size must be above zero, while an agent radius of exactly zero is allowed.
        if (key != "cellSize" && key != "agentRadius")
          checker.error("\"navigation\"", "unknown key " + inQuotes(key));
        else if (key == "cellSize" && !(value.is_number() && value.get<double>() > 0 &&
                                        value.get<double>() <= nav::NavGrid::kMaxCellSize))
          checker.error("\"navigation\", \"cellSize\"", "expected a number above 0 and at most " +
                                                        Json(nav::NavGrid::kMaxCellSize).dump() + ", found " +
                                                        detail::describeJson(value));
        else if (key == "agentRadius" && !(value.is_number() && detail::numbersWithin(value, 0, kMaxAgentRadius)))
          checker.error("\"navigation\", \"agentRadius\"", "expected a number from 0 to " +
                                                           Json(kMaxAgentRadius).dump() + ", found " +
                                                           detail::describeJson(value));
      }
  }
}

}  // namespace

// The load's place: each phase works through `order` from `cursor`, a batch per step.
struct SceneLoad::State {
  // The phases run in this order, except that Read may go straight to Declare when the text is
  // read whole, and errors lead directly to Done.
  enum class Phase { Read, Pieces, Declare, Check, Setup, Create, Link, Attach, Apply, Poses, Grid, Release, Done };

  State(World& w, std::string t, std::string f) : world(w), text(std::move(t)), file(std::move(f)) {}

  World& world;
  // The outline stores offsets into this text, so it is kept unchanged until the pieces have been
  // read.
  std::string text;
  std::string file;
  std::vector<std::string> errors;
  Phase phase = Phase::Read;
  // Shared by reading and by the batches over the ids, so each phase has to leave it at 0 for the
  // next.
  std::size_t cursor = 0;

  Json root;
  std::optional<JsonOutline> outline;
  std::size_t element = 0;  // reading pieces: the next element of the member at `cursor`
  std::map<std::string, Declared> declared;
  std::vector<std::string> order;  // ids in file order, objects then templates
  std::optional<Checker> checker;
  std::map<std::string, ObjectRef> built;
  std::optional<BuildRefs> refs;
  std::optional<physics::PhysicsWorld> poseCheck;

  // The next batch of `order` for the current phase, moving on to `next` after the last one.
  template <class F>
  void batch(Phase next, F&& each) {
    // With 120 ids and a batch of 50, three steps would cover 0 to 49, 50 to 99 and 100 to 119,
    // and the third also moves the phase on. An empty scene moves on at the first call.
    const std::size_t end = std::min(order.size(), cursor + kObjectsPerStep);
    for (; cursor < end; ++cursor) each(order[cursor]);
    if (cursor == order.size()) {
      cursor = 0;
      phase = next;
    }
  }

  // The document and what was made from it are not needed once the world is built: freed now,
  // in a step of their own, rather than by whoever ends the load (the frame that switches scenes).
  void letGo() {
    // Holders go before what they refer to: the reference resolver before the map of built
    // objects, and the declarations before the document.
    refs.reset();
    built.clear();
    checker.reset();
    declared.clear();
    order.clear();
    root = Json();
  }

  // Reads the whole text at once, as a text the outline cannot cut is read.
  void readWhole() {
    // A failure here is final and is reported with the line and column of the problem.
    JsonTextProblem problem;
    std::optional<Json> parsed = readJsonText(text, problem);
    if (!parsed) {
      errors.push_back(file + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " +
                       problem.what);
      phase = Phase::Done;
      return;
    }
    root = std::move(*parsed);
    readDone();
  }

  void readDone() {
    // The text is not needed again; a campus is a few hundred kilobytes.
    std::string().swap(text);
    outline.reset();
    checker.emplace(file, errors);
    // The later phases look up keys in the root, so any other kind of document ends the load here.
    if (!root.is_object()) {
      checker->error("top level", "expected an object with \"objects\"");
      phase = Phase::Done;
      return;
    }
    phase = Phase::Declare;
  }

  // The text's bounds first (nesting, numbers), then its outline: the pieces are read a batch
  // at a time. Anything the outline cannot cut, or a piece that does not read, is read whole,
  // so its problem is reported exactly as for a text read at once.
  void scan() {
    if (scanJsonText(text)) return readWhole();
    outline = outlineJsonObject(text);
    if (!outline) return readWhole();
    root = Json::object();
    phase = Phase::Pieces;
  }

  void readPieces() {
    try {
      // A plain member costs one unit of the step's budget and so does each array element. With a
      // budget of 50, an array of 120 elements is spread over three steps, and the 30 units left
      // in the third go to the members after it.
      std::size_t left = kObjectsPerStep;
      while (left > 0 && cursor < outline->members.size()) {
        const JsonOutline::Member& m = outline->members[cursor];
        // Through the same kind of input as readJsonText, so the download holds one parser.
        auto piece = [&](std::size_t begin, std::size_t end) {
          const std::string_view part = std::string_view(text).substr(begin, end - begin);
          return Json::parse(part.begin(), part.end());
        };
        if (!m.isArray) {
          root[m.key] = piece(m.begin, m.end);
          --left;
          ++cursor;
          continue;
        }
        // The first visit finds null and makes it an array; later steps find the array and append
        // where the last one stopped. An empty array still gets its entry in the root and costs
        // nothing.
        Json& list = root[m.key];
        if (!list.is_array()) list = Json::array();
        for (; left > 0 && element < m.elements.size(); --left, ++element)
          list.push_back(piece(m.elements[element].first, m.elements[element].second));
        if (element == m.elements.size()) {
          element = 0;
          ++cursor;
        }
      }
    } catch (const Json::exception&) {
      // The positions belong to the outline, and the batches later start from the same cursor, so
      // both are reset before the text is read whole. That replaces the partly filled root.
      cursor = 0;
      element = 0;
      return readWhole();
    }
    // Reached in the same step as the last piece, and at once for a document without members.
    if (cursor == outline->members.size()) {
      cursor = 0;
      readDone();
    }
  }

  void declare() {
    checkTopLevel(root, *checker);
    // Objects come before templates, so when both use an id, it is the template that is reported
    // as the duplicate.
    for (const char* section : {"objects", "templates"}) {
      auto it = root.find(section);
      if (it == root.end()) continue;
      if (!it->is_array()) {
        checker->error(inQuotes(section), "expected an array, found " + detail::describeJson(*it));
        continue;
      }
      checker->collect(*it, std::string(section) == "templates", declared);
    }
    // The map sorts by id, so a second pass over the document recovers the file order for the
    // batches.
    for (const char* section : {"objects", "templates"}) {
      auto it = root.find(section);
      if (it == root.end() || !it->is_array()) continue;
      for (auto& o : *it)
        if (o.is_object() && o.contains("id") && o["id"].is_string()) {
          std::string id = o["id"].get<std::string>();
          // Comparing addresses tells the entry that was recorded from a later duplicate with the
          // same id. Entries rejected for an empty id are not in the map and are skipped too.
          auto d = declared.find(id);
          if (d != declared.end() && d->second.json == &o) order.push_back(id);
        }
    }
    phase = Phase::Check;
  }

  void check() {
    batch(Phase::Setup, [&](const std::string& id) { checker->checkObject(id, declared.at(id), declared); });
    // Looked at after the last batch, so mistakes from the whole scene are listed together. Errors
    // from the top level and from declaring count as well, and any of them keeps the world
    // untouched.
    if (phase == Phase::Setup && !errors.empty()) phase = Phase::Done;
  }

  // Builds the checked scene a phase and a batch at a time. Throws what the engine throws.
  void build() {
    // Each call runs one case. An exception leaves this method and is turned into a load error by
    // step().
    switch (phase) {
      case Phase::Setup:
        world.sceneName = root.value("name", std::string());
        world.sceneIndex = root.value("index", -1);
        // A scene without the key leaves the world's ground as it is, whereas null passes an empty
        // height.
        if (auto g = root.find("ground"); g != root.end())
          world.physics().setGroundHeight(g->is_null() ? std::nullopt : std::optional<float>(g->get<float>()));
        if (auto n = root.find("navigation"); n != root.end()) {
          if (n->contains("cellSize")) world.navigation().cellSize = (*n)["cellSize"].get<float>();
          if (n->contains("agentRadius")) world.navigation().agentRadius = (*n)["agentRadius"].get<float>();
        }
        // Fields are set before anything wakes; the caller wakes the whole scene at once.
        world.setDeferWake(true);
        phase = Phase::Create;
        break;
      case Phase::Create:
        batch(Phase::Link, [&](const std::string& id) {
          const Declared& d = declared.at(id);
          const Json& o = *d.json;
          // An object without a name takes its id as the name.
          ObjectRef ref = world.createObject(o.value("name", id), {}, d.isTemplate);
          GameObject& obj = *ref.get();
          obj.setSceneId(id);
          if (o.contains("tag")) obj.setTag(o["tag"].get<std::string>());
          if (o.contains("position")) obj.setLocalPosition(toVec3(o["position"]));
          if (o.contains("euler")) obj.setLocalEulerAngles(toVec3(o["euler"]));
          if (auto s = o.find("scale"); s != o.end()) {
            if (s->is_number())
              obj.setLocalScale(s->get<float>());
            else
              obj.setLocalScale(toVec3(*s));
          }
          // Remembered by id, because the phases that follow find their objects through this map.
          built[id] = ref;
        });
        break;
      case Phase::Link:
        // Linking waits until every object exists, since a parent may stand later in the file than
        // its child.
        batch(Phase::Attach, [&](const std::string& id) {
          const Json& o = *declared.at(id).json;
          GameObject& obj = *built[id].get();
          if (auto parent = o.find("parent"); parent != o.end() && parent->is_string())
            obj.setParent(built[parent->get<std::string>()], false);
          if (o.contains("active")) obj.setActive(o["active"].get<bool>());
        });
        break;
      case Phase::Attach:
        batch(Phase::Apply, [&](const std::string& id) {
          const Json& o = *declared.at(id).json;
          if (auto comps = o.find("components"); comps != o.end())
            for (auto& [type, fields] : comps->items()) {
              (void)fields;
              // The type is known to be registered, as checkObject refused the others, so the
              // lookup is used without a null test.
              built[id].get()->attach(Registry::instance().find(type)->create());
            }
        });
        // Made after the last component is attached, so a field may refer to a component of an
        // object further down the file.
        if (phase == Phase::Apply) refs.emplace(built);
        break;
      case Phase::Apply:
        batch(Phase::Poses, [&](const std::string& id) {
          const Json& o = *declared.at(id).json;
          GameObject& obj = *built[id].get();
          auto comps = o.find("components");
          if (comps == o.end()) return;
          // The slot pairs each entry of the document with the component Attach made for it. This
          // holds because both phases walk the same object in the same order, and it needs attach
          // to add exactly one component at the end of a list that began empty.
          std::size_t slot = 0;
          for (auto& [type, fields] : comps->items()) {
            Component& c = *obj.components()[slot++];
            const ClassInfo* info = Registry::instance().find(type);
            // apply does not validate; unknown fields and bad values were stopped in the Check
            // phase.
            for (auto& [name, value] : fields.items()) info->field(name)->apply(c, value, *refs);
          }
        });
        if (phase == Phase::Poses) {
          // Deferring ends once the last field is set.
          world.setDeferWake(false);
          poseCheck.emplace();
        }
        break;
      case Phase::Poses:
        // The colliders that register with physics when the scene wakes, with the poses they
        // will have, in a physics world of their own: what physics refuses (a transform that
        // overflows down a parent chain) is a load error before anything wakes.
        batch(Phase::Grid, [&](const std::string& id) {
          GameObject& obj = *built[id].get();
          // Templates and inactive objects are passed over.
          if (obj.isTemplate() || !obj.activeInHierarchy()) return;
          for (Collider* c : obj.getComponents<Collider>()) {
            // Added, posed and removed at once: the aim is to let physics throw if it refuses the
            // shape or the pose, not to keep a copy of the scene.
            physics::ProxyId proxy = poseCheck->add(c->desc(), physics::BodyType::None);
            poseCheck->setPose(proxy, obj.position(), obj.rotation(), obj.lossyScale());
            poseCheck->remove(proxy);
          }
        });
        if (phase == Phase::Grid) poseCheck.reset();
        break;
      case Phase::Grid:
        // The walkable grid now rather than on the first frame, so a grid the engine refuses is
        // a load error and not a game that stops.
        world.navigation().grid();
        phase = Phase::Release;
        break;
      case Phase::Release:
        letGo();
        phase = Phase::Done;
        break;
      default: break;
    }
  }
};

SceneLoad::SceneLoad(World& world, std::string text, std::string fileName)
    : state_(std::make_unique<State>(world, std::move(text), std::move(fileName))) {}

SceneLoad::~SceneLoad() = default;

// Does one piece of work and returns whether more is left. Calling it after the end does nothing
// and returns false.
bool SceneLoad::step() {
  State& s = *state_;
  using Phase = State::Phase;
  switch (s.phase) {
    case Phase::Done: return false;
    case Phase::Read: s.scan(); break;
    case Phase::Pieces: s.readPieces(); break;
    case Phase::Declare: s.declare(); break;
    case Phase::Check: s.check(); break;
    default:
      // Building is the part that calls into the world, so what the engine throws there is
      // recorded as an error and ends the load. Objects made by earlier steps stay in the world.
      try {
        s.build();
      } catch (const std::exception& e) {
        s.errors.push_back(s.file + ": the scene cannot be built: " + e.what());
        s.phase = Phase::Done;
      }
      break;
  }
  return s.phase != Phase::Done;
}

void SceneLoad::finish() {
  while (step()) {
  }
}

bool SceneLoad::done() const { return state_->phase == State::Phase::Done; }
// The reference points into the load's state, so copy the list if it is needed after the load is
// gone.
const std::vector<std::string>& SceneLoad::errors() const { return state_->errors; }
const std::string& SceneLoad::fileName() const { return state_->file; }

// Names the work the next step() will do, not what the last one did.
const char* SceneLoad::nextWork() const {
  using Phase = State::Phase;
  switch (state_->phase) {
    case Phase::Read:
    case Phase::Pieces: return "read";
    case Phase::Declare:
    case Phase::Check: return "check";
    case Phase::Grid: return "walkable grid";
    case Phase::Release: return "release";
    case Phase::Done: return "done";
    default: return "build";
  }
}

// Returns an empty list for a scene that loads and wakes without error.
std::vector<std::string> checkScene(std::string_view text, const std::string& fileName) {
  // What the engine itself refuses (a walkable grid too large, a transform that overflows) is
  // found by building the scene once in a world of its own, walkable grid included.
  MemoryServices services;
  // Declared after the services it is given, so it is destroyed before them.
  World scratch(services.services());
  SceneLoad load(scratch, std::string(text), fileName);
  load.finish();
  std::vector<std::string> errors = load.errors();
  if (load.succeeded()) wakeLoaded(scratch, fileName, errors);
  return errors;
}

// Loads in one go, with no pause between steps. The text is copied into the load, and errors from
// building and from waking end up in the same list.
std::vector<std::string> loadScene(World& world, std::string_view text, const std::string& fileName) {
  SceneLoad load(world, std::string(text), fileName);
  load.finish();
  std::vector<std::string> errors = load.errors();
  if (load.succeeded()) wakeLoaded(world, fileName, errors);
  return errors;
}

// Kept apart from the load so that a caller stepping through it can choose when the scene wakes.
// Call it only after a load that succeeded; a failure is appended to the errors rather than
// thrown.
void wakeLoaded(World& world, const std::string& fileName, std::vector<std::string>& errors) {
  try {
    world.wakeAll();
  } catch (const std::exception& e) {
    errors.push_back(fileName + ": the scene cannot be built: " + e.what());
  }
}

}  // namespace engine
