/*
 * Keeps a description of each component class under its type name, and lets other code check,
 * read, write and follow a component's fields through it, with JSON as the common form. A
 * component reaches its ClassInfo through Registry::of, the ClassInfo finds a FieldInfo by name,
 * and the FieldInfo hands the field's place in the component to the FieldOps of its type. Checks
 * answer in text: empty means accepted, anything else says what was expected. FieldInfo::apply
 * does no check of its own, so a caller runs check first, while write does both.
 */
#include "engine/registry.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/json_text.h"
#include "engine/world.h"

namespace engine {

Registry& Registry::instance() {
  static Registry registry;
  return registry;
}

// The name is copied out before info is moved away. Adding a name again destroys the earlier
// ClassInfo, so the address cache is emptied; otherwise of() could return a dangling pointer.
void Registry::add(std::unique_ptr<ClassInfo> info) {
  std::string name = info->name;
  classes_[name] = std::move(info);
  byNameAddress_.fill({nullptr, nullptr});
}

// Looks the class up by the address of its type name, not the text, so a repeated call skips the
// map search. The shift by 3 puts names at 0x1000 and 0x1008 in adjacent slots. Two names that
// share a slot evict each other, and an unregistered class is not cached. This relies on the text
// behind a given address staying the same.
const ClassInfo* Registry::of(const Component& c) const {
  const char* name = c.typeName();
  auto& entry = byNameAddress_[(reinterpret_cast<std::uintptr_t>(name) >> 3) % byNameAddress_.size()];
  if (entry.first == name) return entry.second;
  const ClassInfo* info = find(name);
  if (info) entry = {name, info};
  return info;
}

const ClassInfo* Registry::find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second.get();
}

std::vector<const ClassInfo*> Registry::all() const {
  std::vector<const ClassInfo*> out;
  for (auto& entry : classes_) out.push_back(entry.second.get());
  return out;
}

// The type's own check speaks first, so the range is tested on a value that already has the right
// shape.
std::string FieldInfo::check(const Json& v, const SceneRefs& refs) const {
  std::string e = ops->check(v, refs);
  if (!e.empty()) return e;
  return !limited || detail::numbersWithin(v, lo, hi) ? std::string() : expected;
}

void FieldInfo::apply(Component& c, const Json& v, const SceneRefs& refs) const { ops->apply(valueIn(c), v, refs); }

Json FieldInfo::read(const Component& c) const { return ops->read(valueIn(c)); }

// Each refusal comes before the apply, so a failed write leaves the field as it was. A string
// given to a limited field passes the range test, which looks at numbers alone, and is left to the
// type's check below.
std::string FieldInfo::write(Component& c, const Json& v) const {
  if (isReference) return "references cannot be set at run time";
  if (limited && !detail::numbersWithin(v, lo, hi)) return "expected " + expected + ", found " + detail::describeJson(v);
  // The value's own check, without the range (told above, with the range in its words).
  const SceneRefs& none = detail::noSceneRefs();
  std::string e = ops->check(v, none);
  if (!e.empty()) return "expected " + e + ", found " + detail::describeJson(v);
  ops->apply(valueIn(c), v, none);
  return "";
}

// The list is emptied first, so a caller can reuse one vector, and a type without a follow
// operation yields no targets.
void FieldInfo::follow(const Component& c, std::vector<RefTarget>& out) const {
  out.clear();
  if (ops->follow) ops->follow(valueIn(c), out);
}

void FieldInfo::remap(Component& c, const RemapFn& fn) const {
  if (ops->remap) ops->remap(valueIn(c), fn);
}

// The result points into the fields vector, so adding a field afterwards can invalidate it.
const FieldInfo* ClassInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const Operation* ClassInfo::operation(std::string_view n) const {
  for (auto& [opName, op] : operations)
    if (opName == n) return &op;
  return nullptr;
}

namespace detail {

std::string describeJson(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "the integer " + v.dump();
    case Json::value_t::number_float:
      return "the number " + v.dump();
    case Json::value_t::string:
      return "the string " + shortened(v.dump());
    case Json::value_t::array:
      return "an array of " + std::to_string(v.size());
    case Json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

// A finite double can still overflow a float: 1e39 is refused because the largest float is about
// 3.4e38.
bool isFloatNumber(const Json& v) {
  if (!v.is_number()) return false;
  const double x = v.get<double>();
  return std::isfinite(x) && std::fabs(x) <= static_cast<double>(std::numeric_limits<float>::max());
}

// Walks nested arrays and objects, so [1, [2, 11]] fails for 0 to 10 at the 11. Text, booleans,
// null and empty arrays hold no number and pass, which leaves them to the type's check.
bool numbersWithin(const Json& v, double lo, double hi) {
  if (v.is_number()) {
    const double x = v.get<double>();
    return x >= lo && x <= hi;
  }
  if (v.is_array() || v.is_object()) {
    for (const Json& x : v)
      if (!numbersWithin(x, lo, hi)) return false;
  }
  return true;
}

// Starts with a space because it is meant to follow other words. %.10g drops trailing zeros, so
// 0.5 and 1e6 print as 0.5 and 1000000.
std::string rangeText(double lo, double hi) {
  auto number = [](double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", x);
    return std::string(buf);
  };
  return " from " + number(lo) + " to " + number(hi);
}

namespace {
bool isRefText(const Json& v) {
  return v.is_string() && v.get<std::string>().size() > 1 && v.get<std::string>()[0] == '@';
}
}  // namespace

// The part before the first dot is what gets looked up: "@door.Lock" asks for the object "door".
std::string checkObjectRef(const Json& v, const SceneRefs& refs) {
  if (v.is_null()) return "";
  if (!isRefText(v)) return "a reference \"@id\" or null";
  std::string id = v.get<std::string>().substr(1);
  if (id.find('.') != std::string::npos) {
    std::string objectId = id.substr(0, id.find('.'));
    if (!refs.hasObject(objectId)) return "a reference to an existing object; no object has the id \"" + objectId + "\"";
    return "";
  }
  if (!refs.hasObject(id)) return "a reference to an existing object; no object has the id \"" + id + "\"";
  return "";
}

// "@door" is accepted when some component of that object passes isA. "@door.Lock" needs a
// component with exactly that type name on the object, and then the type itself must pass isA.
std::string checkComponentRef(const Json& v, const SceneRefs& refs, const char* typeName,
                              const std::function<bool(const Component&)>& isA) {
  if (v.is_null()) return "";
  if (!isRefText(v)) return std::string("a reference \"@id.") + typeName + "\" or null";
  std::string text = v.get<std::string>().substr(1);
  auto dot = text.find('.');
  std::string id = dot == std::string::npos ? text : text.substr(0, dot);
  if (!refs.hasObject(id)) return "a reference to an existing object; no object has the id \"" + id + "\"";
  if (dot == std::string::npos) {
    if (!refs.hasComponentMatching(id, isA))
      return std::string("a reference to a ") + typeName + "; object \"" + id + "\" has none";
    return "";
  }
  std::string type = text.substr(dot + 1);
  if (!refs.hasComponent(id, type))
    return "a reference to an existing component; object \"" + id + "\" has no " + type;
  if (!refs.typeIsA(type, isA)) return std::string("a reference to a ") + typeName + ", not a " + type;
  return "";
}

// Keeps the address of ops, which therefore has to outlive the ClassInfo.
void addField(ClassInfo& info, const char* name, const FieldOps& ops, bool isReference, std::ptrdiff_t offset) {
  FieldInfo f;
  f.name = name;
  f.expected = ops.expected();
  f.isReference = isReference;
  f.ops = &ops;
  f.offset = offset;
  info.fields.push_back(std::move(f));
}

void addOperation(ClassInfo& info, const char* name, Operation op) {
  info.operations.emplace_back(name, op);
}

const SceneRefs& noSceneRefs() {
  struct NoRefs final : SceneRefs {
    bool hasObject(const std::string&) const override { return false; }
    bool hasComponent(const std::string&, const std::string&) const override { return false; }
    bool hasComponentMatching(const std::string&, const std::function<bool(const Component&)>&) const override {
      return false;
    }
    bool typeIsA(const std::string&, const std::function<bool(const Component&)>&) const override { return false; }
    ObjectRef object(const std::string&) const override { return {}; }
    Component* component(const std::string&, const std::string&) const override { return nullptr; }
    Component* componentMatching(const std::string&, const std::function<bool(const Component&)>&) const override {
      return nullptr;
    }
  };
  static const NoRefs none;
  return none;
}

Json objectName(ObjectRef ref) {
  GameObject* o = ref.get();
  return o ? Json(o->name()) : Json(nullptr);
}

void hashObjectName(ObjectRef ref, StateHasher& h) {
  if (GameObject* o = ref.get())
    h.jsonText(o->name());
  else
    h.jsonNull();
}

}  // namespace detail

// Null stands for an unknown class or field as well as for a field whose value reads as null.
Json readField(const Component& c, std::string_view field) {
  const ClassInfo* info = Registry::instance().of(c);
  const FieldInfo* f = info ? info->field(field) : nullptr;
  return f ? f->read(c) : Json(nullptr);
}

std::string writeField(Component& c, std::string_view field, const Json& value) {
  const ClassInfo* info = Registry::instance().of(c);
  const FieldInfo* f = info ? info->field(field) : nullptr;
  if (!f) return std::string(c.typeName()) + " has no field \"" + std::string(field) + "\"";
  return f->write(c, value);
}

// True means the operation was found and called; it says nothing about what the call achieved.
bool callOperation(Component& c, std::string_view operation) {
  const ClassInfo* info = Registry::instance().of(c);
  const Operation* op = info ? info->operation(operation) : nullptr;
  if (!op) return false;
  (*op)(c);
  return true;
}

}  // namespace engine
