// The component registry: each class's scene-visible fields, in declaration order, and its
// bindable public operations. The scene loader, the scenario runner and the tests read and
// write fields by name through it.
//
// In the class body:        CAPER_COMPONENT(UnlockAreaScripts)
// In the class's .cpp file: void UnlockAreaScripts::describe(engine::ClassBuilder<UnlockAreaScripts>& c) {
//                             c.field("isTigger", &UnlockAreaScripts::isTigger)
//                              .field("UnlockAmmountValue", &UnlockAreaScripts::UnlockAmmountValue);
//                           }
//                           CAPER_REGISTER_COMPONENT(UnlockAreaScripts)
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/state_hasher.h"

namespace engine {

using Json = nlohmann::ordered_json;
using RemapFn = std::function<ObjectRef(ObjectRef)>;

// What a reference field points at: an object, and for component references the component.
struct RefTarget {
  ObjectRef object;
  Component* component = nullptr;
};

// How a field sees the scene while it is checked and applied.
class SceneRefs {
 public:
  virtual ~SceneRefs() = default;
  // Check phase: does the scene declare this object id, and does it give it this component?
  virtual bool hasObject(const std::string& id) const = 0;
  virtual bool hasComponent(const std::string& id, const std::string& type) const = 0;
  virtual bool hasComponentMatching(const std::string& id, const std::function<bool(const Component&)>& isA) const = 0;
  // The registered type names usable where a T is expected.
  virtual bool typeIsA(const std::string& type, const std::function<bool(const Component&)>& isA) const = 0;
  // Apply phase.
  virtual ObjectRef object(const std::string& id) const = 0;
  virtual Component* component(const std::string& id, const std::string& type) const = 0;
  virtual Component* componentMatching(const std::string& id,
                                       const std::function<bool(const Component&)>& isA) const = 0;
};

// What a field does with its value, by the value's type alone: one table per value type, handed
// the value's address (its component's plus the field's offset). Fields of the same type share
// their table, so the code behind them is made once per value type, not once per field.
struct FieldOps {
  // What the values look like, for error messages ("an integer (32-bit)").
  std::string (*expected)() = nullptr;
  // Returns an empty string when the value fits, else what is wrong.
  std::string (*check)(const Json& v, const SceneRefs& refs) = nullptr;
  void (*apply)(void* value, const Json& v, const SceneRefs& refs) = nullptr;
  Json (*read)(const void* value) = nullptr;
  // The value's spelling for the state hash; null where the codec has none, and read() serves.
  void (*hash)(const void* value, StateHasher& h) = nullptr;
  // Null for values that hold no references.
  void (*follow)(const void* value, std::vector<RefTarget>& out) = nullptr;
  void (*remap)(void* value, const RemapFn& fn) = nullptr;
};

struct FieldInfo {
  std::string name;
  std::string expected;  // e.g. "an integer", for error messages
  bool isReference = false;
  // The value type's table, and where the field lies from the start of its component (measured
  // on the class's prototype: the same for every object of it).
  const FieldOps* ops = nullptr;
  std::ptrdiff_t offset = 0;
  // The numbers of the value lie within lo..hi (ClassBuilder::within), in scene files and in
  // writes at run time alike.
  bool limited = false;
  double lo = 0, hi = 0;

  // Returns an empty string when the value fits, else what is wrong.
  std::string check(const Json& v, const SceneRefs& refs) const;
  void apply(Component& c, const Json& v, const SceneRefs& refs) const;
  // The value as JSON: numbers, booleans, strings, [x, y, z]; a reference as its object's name, or null.
  Json read(const Component& c) const;
  // Writes a plain value (not a reference) at run time; returns what is wrong, or "".
  std::string write(Component& c, const Json& v) const;
  // References held by the field (one, or one per list element), put in `out` (emptied first),
  // so a caller that follows a field every frame can keep one vector for it. None when the field
  // is no reference.
  void follow(const Component& c, std::vector<RefTarget>& out) const;
  // The same references in a vector of their own.
  std::vector<RefTarget> targets(const Component& c) const {
    std::vector<RefTarget> out;
    follow(c, out);
    return out;
  }
  // Points the field's references elsewhere (a copied template's own objects); nothing for a
  // field that is no reference.
  void remap(Component& c, const RemapFn& fn) const;

  // The value's address in `c`, a component of the class that lists this field.
  void* valueIn(Component& c) const { return reinterpret_cast<char*>(&c) + offset; }
  const void* valueIn(const Component& c) const { return reinterpret_cast<const char*>(&c) + offset; }
};

// A bindable public operation: a member function with no arguments of the class that lists it.
class Operation {
 public:
  Operation() = default;
  explicit Operation(void (Component::*fn)()) : fn_(fn) {}
  // `c` is a component of the class that lists the operation.
  void operator()(Component& c) const { (c.*fn_)(); }

 private:
  void (Component::*fn_)() = nullptr;
};

// Feeds a field of `c` (a component of the class that lists `f`) to a state hash.
inline void hashField(const FieldInfo& f, const Component& c, StateHasher& h) {
  // The value's own spelling (exactly as read()'s JSON would be spelt, without building it)
  // where its codec has one.
  if (f.ops->hash)
    f.ops->hash(f.valueIn(c), h);
  else
    h.json(f.read(c));
}

struct ClassInfo {
  std::string name;
  std::unique_ptr<Component> (*create)() = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<std::pair<std::string, Operation>> operations;
  std::unique_ptr<Component> prototype;

  const FieldInfo* field(std::string_view n) const;
  const Operation* operation(std::string_view n) const;
};

class Registry {
 public:
  static Registry& instance();
  void add(std::unique_ptr<ClassInfo> info);
  const ClassInfo* find(std::string_view name) const;
  const ClassInfo* of(const Component& c) const;
  std::vector<const ClassInfo*> all() const;

 private:
  std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
  // Classes found by the address of their name (each class gives the same one every time),
  // so that tools reading fields every frame skip the search by text. Cleared when a class
  // is added.
  mutable std::array<std::pair<const char*, const ClassInfo*>, 32> byNameAddress_{};
};

// ---- field codecs ----

template <class V, class Enable = void>
struct FieldCodec;

namespace detail {
std::string describeJson(const Json& v);
// A JSON number that a float holds without turning infinite.
bool isFloatNumber(const Json& v);
// Every number in `v` (itself, or inside its arrays and objects) lies within lo..hi.
bool numbersWithin(const Json& v, double lo, double hi);
// " from 0 to 31", for messages.
std::string rangeText(double lo, double hi);
std::string checkObjectRef(const Json& v, const SceneRefs& refs);
std::string checkComponentRef(const Json& v, const SceneRefs& refs, const char* typeName,
                              const std::function<bool(const Component&)>& isA);
Json objectName(ObjectRef ref);
// Scene references that name nothing: for values written at run time, which hold none.
const SceneRefs& noSceneRefs();
void hashObjectName(ObjectRef ref, StateHasher& h);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static constexpr const char* expected = "a boolean";
  static std::string check(const Json& v, const SceneRefs&) { return v.is_boolean() ? "" : expected; }
  static void apply(bool& f, const Json& v, const SceneRefs&) { f = v.get<bool>(); }
  static Json read(const bool& f) { return f; }
  static void hash(const bool& f, StateHasher& h) { h.jsonBool(f); }
};

template <>
struct FieldCodec<int> {
  static constexpr const char* expected = "an integer (32-bit)";
  static std::string check(const Json& v, const SceneRefs&) {
    // Unsigned first: 18446744073709551615 read as a long long is -1.
    if (v.is_number_unsigned()) return v.get<unsigned long long>() <= INT32_MAX ? "" : expected;
    if (v.is_number_integer()) {
      auto x = v.get<long long>();
      if (x >= INT32_MIN && x <= INT32_MAX) return "";
    }
    return expected;
  }
  static void apply(int& f, const Json& v, const SceneRefs&) { f = static_cast<int>(v.get<long long>()); }
  static Json read(const int& f) { return f; }
  static void hash(const int& f, StateHasher& h) { h.jsonInt(f); }
};

template <>
struct FieldCodec<float> {
  static constexpr const char* expected = "a number";
  static std::string check(const Json& v, const SceneRefs&) { return detail::isFloatNumber(v) ? "" : expected; }
  static void apply(float& f, const Json& v, const SceneRefs&) { f = v.get<float>(); }
  static Json read(const float& f) { return f; }
  static void hash(const float& f, StateHasher& h) { h.jsonFloat(f); }
};

template <>
struct FieldCodec<std::string> {
  static constexpr const char* expected = "a string";
  static std::string check(const Json& v, const SceneRefs&) { return v.is_string() ? "" : expected; }
  static void apply(std::string& f, const Json& v, const SceneRefs&) { f = v.get<std::string>(); }
  static Json read(const std::string& f) { return f; }
  static void hash(const std::string& f, StateHasher& h) { h.jsonText(f); }
};

template <>
struct FieldCodec<Vec2> {
  static constexpr const char* expected = "an array of 2 numbers";
  static std::string check(const Json& v, const SceneRefs&) {
    return v.is_array() && v.size() == 2 && detail::isFloatNumber(v[0]) && detail::isFloatNumber(v[1]) ? "" : expected;
  }
  static void apply(Vec2& f, const Json& v, const SceneRefs&) { f = {v[0].get<float>(), v[1].get<float>()}; }
  static Json read(const Vec2& f) { return Json::array({f.x, f.y}); }
  static void hash(const Vec2& f, StateHasher& h) {
    h.jsonArray(2);
    h.jsonFloat(f.x);
    h.jsonFloat(f.y);
  }
};

template <>
struct FieldCodec<Vec3> {
  static constexpr const char* expected = "an array of 3 numbers";
  static std::string check(const Json& v, const SceneRefs&) {
    return v.is_array() && v.size() == 3 && detail::isFloatNumber(v[0]) && detail::isFloatNumber(v[1]) &&
                   detail::isFloatNumber(v[2])
               ? ""
               : expected;
  }
  static void apply(Vec3& f, const Json& v, const SceneRefs&) {
    f = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }
  static Json read(const Vec3& f) { return Json::array({f.x, f.y, f.z}); }
  static void hash(const Vec3& f, StateHasher& h) {
    h.jsonArray(3);
    h.jsonFloat(f.x);
    h.jsonFloat(f.y);
    h.jsonFloat(f.z);
  }
};

template <>
struct FieldCodec<std::map<std::string, std::string>> {
  static constexpr const char* expected = "an object of strings";
  static std::string check(const Json& v, const SceneRefs&) {
    if (!v.is_object()) return expected;
    for (auto& [k, x] : v.items())
      if (!x.is_string()) return expected;
    return "";
  }
  static void apply(std::map<std::string, std::string>& f, const Json& v, const SceneRefs&) {
    f.clear();
    for (auto& [k, x] : v.items()) f[k] = x.get<std::string>();
  }
  static Json read(const std::map<std::string, std::string>& f) {
    Json j = Json::object();
    for (auto& [k, x] : f) j[k] = x;
    return j;
  }
  static void hash(const std::map<std::string, std::string>& f, StateHasher& h) {
    h.jsonObject(f.size());
    for (auto& [k, x] : f) {
      h.text(k);
      h.jsonText(x);
    }
  }
};

template <>
struct FieldCodec<ObjectRef> {
  static constexpr bool isReference = true;
  static constexpr const char* expected = "a reference \"@id\" or null";
  static std::string check(const Json& v, const SceneRefs& refs) { return detail::checkObjectRef(v, refs); }
  static void apply(ObjectRef& f, const Json& v, const SceneRefs& refs) {
    f = v.is_null() ? ObjectRef{} : refs.object(v.get<std::string>().substr(1));
  }
  static Json read(const ObjectRef& f) { return detail::objectName(f); }
  static void hash(const ObjectRef& f, StateHasher& h) { detail::hashObjectName(f, h); }
  static void follow(const ObjectRef& f, std::vector<RefTarget>& out) { out.push_back({f, nullptr}); }
  static void remap(ObjectRef& f, const RemapFn& fn) { f = fn(f); }
};

template <class T>
struct FieldCodec<CompRef<T>> {
  static constexpr bool isReference = true;
  static constexpr const char* expected = "a reference \"@id.Type\" or null";
  static bool isA(const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }
  static std::string check(const Json& v, const SceneRefs& refs) {
    return detail::checkComponentRef(v, refs, T::kTypeName, &isA);
  }
  static void apply(CompRef<T>& f, const Json& v, const SceneRefs& refs) {
    f = {};
    if (v.is_null()) return;
    std::string text = v.get<std::string>().substr(1);
    auto dot = text.find('.');
    Component* c = dot == std::string::npos ? refs.componentMatching(text, &isA)
                                            : refs.component(text.substr(0, dot), text.substr(dot + 1));
    f = CompRef<T>::of(dynamic_cast<T*>(c));
  }
  static Json read(const CompRef<T>& f) { return detail::objectName(f.object()); }
  static void hash(const CompRef<T>& f, StateHasher& h) { detail::hashObjectName(f.object(), h); }
  static void follow(const CompRef<T>& f, std::vector<RefTarget>& out) { out.push_back({f.object(), f.get()}); }
  static void remap(CompRef<T>& f, const RemapFn& fn) { f = CompRef<T>(fn(f.object()), f.slot()); }
};

// What a codec's values look like, for error messages. Built on demand: a static string in a
// template could be read by a component registering itself before it is initialised.
template <class Codec>
std::string codecExpected() {
  if constexpr (requires { Codec::expectedText(); })
    return Codec::expectedText();
  else
    return Codec::expected;
}

template <class V>
struct FieldCodec<std::vector<V>> {
  using Item = FieldCodec<V>;
  static constexpr bool isReference = requires { Item::isReference; };
  static std::string expectedText() { return "an array of " + codecExpected<Item>(); }
  static std::string check(const Json& v, const SceneRefs& refs) {
    if (!v.is_array()) return expectedText();
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::string e = Item::check(v[i], refs);
      if (!e.empty()) return "element " + std::to_string(i) + ": " + e;
    }
    return "";
  }
  static void apply(std::vector<V>& f, const Json& v, const SceneRefs& refs) {
    f.assign(v.size(), V{});
    for (std::size_t i = 0; i < v.size(); ++i) Item::apply(f[i], v[i], refs);
  }
  static Json read(const std::vector<V>& f) {
    Json j = Json::array();
    for (auto& x : f) j.push_back(Item::read(x));
    return j;
  }
  static void hash(const std::vector<V>& f, StateHasher& h)
    requires requires(const V& x, StateHasher& s) { Item::hash(x, s); }
  {
    h.jsonArray(f.size());
    for (auto& x : f) Item::hash(x, h);
  }
  static void follow(const std::vector<V>& f, std::vector<RefTarget>& out) {
    if constexpr (isReference)
      for (auto& x : f) Item::follow(x, out);
  }
  static void remap(std::vector<V>& f, const RemapFn& fn) {
    if constexpr (isReference)
      for (auto& x : f) Item::remap(x, fn);
  }
};

namespace detail {
// The table of a value type V read and written by Codec: each entry casts the value's address
// back to V and hands it to the codec.
template <class Codec, class V>
struct FieldOpsOf {
  static constexpr bool isReference = [] {
    if constexpr (requires { Codec::isReference; })
      return Codec::isReference;
    else
      return false;
  }();
  static constexpr bool hashes = requires(const V& x, StateHasher& h) { Codec::hash(x, h); };
  static_assert(!isReference || requires(V& x, const RemapFn& fn, std::vector<RefTarget>& out) {
    Codec::follow(x, out);
    Codec::remap(x, fn);
  }, "a codec of references follows and remaps them");

  static std::string expected() { return codecExpected<Codec>(); }
  static void apply(void* value, const Json& v, const SceneRefs& refs) { Codec::apply(*static_cast<V*>(value), v, refs); }
  static Json read(const void* value) { return Codec::read(*static_cast<const V*>(value)); }
  static void hash(const void* value, StateHasher& h) {
    if constexpr (hashes) Codec::hash(*static_cast<const V*>(value), h);
  }
  static void follow(const void* value, std::vector<RefTarget>& out) {
    if constexpr (isReference) Codec::follow(*static_cast<const V*>(value), out);
  }
  static void remap(void* value, const RemapFn& fn) {
    if constexpr (isReference) Codec::remap(*static_cast<V*>(value), fn);
  }
  static constexpr FieldOps table{&expected,
                                  &Codec::check,
                                  &apply,
                                  &read,
                                  hashes ? &hash : nullptr,
                                  isReference ? &follow : nullptr,
                                  isReference ? &remap : nullptr};
};

// Adds a field of the value type described by `ops`, lying `offset` bytes from the start of its
// component, to `info`: the part of ClassBuilder::field that needs no template (and so is not
// made again for every class and value type).
void addField(ClassInfo& info, const char* name, const FieldOps& ops, bool isReference, std::ptrdiff_t offset);
// The same for an operation.
void addOperation(ClassInfo& info, const char* name, Operation op);
}  // namespace detail

template <class C>
class ClassBuilder {
 public:
  // Fields are placed on the class's prototype, made here when `info` has none yet.
  explicit ClassBuilder(ClassInfo& info) : info_(info) {
    if (!info_.prototype) info_.prototype = std::make_unique<C>();
  }

  template <class V>
  ClassBuilder& field(const char* name, V C::*member) {
    using Ops = detail::FieldOpsOf<FieldCodec<V>, V>;
    // The field's place is measured on the class's prototype: the same for every object of it.
    const C& proto = static_cast<const C&>(*info_.prototype);
    const Component& base = proto;
    const std::ptrdiff_t offset = reinterpret_cast<const char*>(&(proto.*member)) - reinterpret_cast<const char*>(&base);
    detail::addField(info_, name, Ops::table, Ops::isReference, offset);
    return *this;
  }

  // Limits every number of the field added last to lo..hi, in scene files and in writes at run
  // time alike: c.field("area", &NavRegion::area).within(0, 31). Once for a field.
  ClassBuilder& within(double lo, double hi) {
    FieldInfo& f = info_.fields.back();
    f.expected += detail::rangeText(lo, hi);
    f.limited = true;
    f.lo = lo;
    f.hi = hi;
    return *this;
  }

  // A public operation with no arguments that a button or the scenario runner can call.
  ClassBuilder& operation(const char* name, void (C::*fn)()) {
    detail::addOperation(info_, name, Operation(static_cast<void (Component::*)()>(fn)));
    return *this;
  }

 private:
  ClassInfo& info_;
};

template <class C>
bool registerComponent() {
  auto info = std::make_unique<ClassInfo>();
  info->name = C::kTypeName;
  info->create = []() -> std::unique_ptr<Component> { return std::make_unique<C>(); };
  ClassBuilder<C> builder(*info);
  C::describe(builder);
  Registry::instance().add(std::move(info));
  return true;
}

// Reads and writes of fields by name, for tests and tools.
Json readField(const Component& c, std::string_view field);
std::string writeField(Component& c, std::string_view field, const Json& value);
bool callOperation(Component& c, std::string_view operation);

}  // namespace engine

#define CAPER_COMPONENT(Type)                                                                     \
 public:                                                                                          \
  static constexpr const char* kTypeName = #Type;                                                 \
  const char* typeName() const override { return kTypeName; }                                     \
  std::unique_ptr<::engine::Component> clone() const override { return std::make_unique<Type>(*this); } \
  static void describe(::engine::ClassBuilder<Type>& c);

#define CAPER_REGISTER_COMPONENT(Type) \
  [[maybe_unused]] static const bool caper_registered_##Type = ::engine::registerComponent<Type>();
