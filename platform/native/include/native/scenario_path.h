// Paths and expressions of scenario files: how a step names a scene object, a component, a
// field or a property, and how the runner reads their values out of a running world.
//
//   PATH  := ROOT SEG*
//   ROOT  := Type | Type[N] | #Name | @tag | @tag[N]
//   SEG   := .field | /Type | [N]
//   EXPR  := PATH | PATH.property | store | store.KEY | count.TAG | events | log | scene | hash
//   property := active | exists | position | localPosition | scale | euler | text | fill
//             | interactable | collider | kinematic | playing | param.NAME
//
// A field holding a reference goes on from what it refers to. Names and tags run up to the
// next '.', '/' or '['; store keys, tags after "count." and animation parameter names take the
// rest of the expression.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/registry.h"

namespace engine {
class World;
class SettingsStore;
class Component;
}  // namespace engine

namespace native {

using Json = nlohmann::ordered_json;

// A bad scenario: a malformed path, an unknown type, field or verb, a value of the wrong type,
// a path that names nothing. The message says what is wrong; the runner adds the step.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PathSegment {
  enum class Kind { Field, Component, Index, Param };
  Kind kind = Kind::Field;
  std::string name;  // field, component type or animation parameter
  std::size_t index = 0;
};

struct Path {
  enum class Root { Type, Name, Tag };
  Root root = Root::Type;
  std::string name;                  // type name, object name or tag
  std::optional<std::size_t> index;  // Type[N], @tag[N]
  std::vector<PathSegment> segments;
  std::string text;  // as written, for messages
};

struct Expr {
  enum class Kind { Path, Store, StoreKey, Count, Events, Log, Scene, Hash };
  Kind kind = Kind::Path;
  std::string key;  // store key or tag
  Path path;
  std::string text;
};

// Throw ScenarioError naming the path and what is wrong with it.
Path parsePath(std::string_view text);
Expr parseExpr(std::string_view text);

// The shape of a value, where it can be told without running the scene.
enum class Shape { Unknown, Bool, Number, String, Vec2, Vec3, Name, Array, Object };
const char* describeShape(Shape shape);

// Checks what can be checked before any frame runs: that every type is registered and that
// fields named on a type known at that point exist. Returns the shape of the expression's
// value, Unknown where it depends on the scene. Throws ScenarioError.
Shape checkExpr(const Expr& expr);
// Like checkExpr for a path that a `set` step writes: it must end in a plain field.
// Returns that field's shape when the type is known.
Shape checkSettablePath(const Path& path);
// Throws ScenarioError when `value` cannot be a value of that shape (null always can).
void checkValueShape(const Json& value, Shape shape, const std::string& what);

// Names, tags and component types a scene file declares (objects and templates): a root that
// finds nothing reads as gone when the scene could have had it, and names nothing otherwise.
struct SceneCatalog {
  std::set<std::string, std::less<>> names, tags, types;
  static SceneCatalog fromSceneText(std::string_view text);
};

// Everything an expression can read.
struct EvalContext {
  engine::World& world;
  const engine::SettingsStore& store;
  // Records and lines since the scene loaded.
  std::vector<Json> events;
  std::vector<std::string> log;
  std::string sceneName;
  const SceneCatalog& catalog;
};

// What a path reaches.
struct PathTarget {
  bool gone = false;                  // it was there (or could have been) and is not now
  engine::ObjectRef object;           // the object reached, or the object of the component
  engine::Component* component = nullptr;
};

// Throws ScenarioError when the path names nothing or does not reach an object.
PathTarget resolveObject(const Path& path, const EvalContext& ctx);
// The value of an expression, as JSON: numbers, booleans, strings, [x, y, z], an object as its
// name, null for anything gone. Floats read from single-precision fields print as the
// shortest decimal that gives the same float. Throws ScenarioError.
Json evaluate(const Expr& expr, const EvalContext& ctx);
// Writes the field a path ends in. Throws ScenarioError (gone target, reference field,
// wrong value type).
void writePath(const Path& path, const Json& value, const EvalContext& ctx);

// Equality of an expected and a found value: numbers exactly when both are integers, else
// within 0.001; arrays and objects element by element.
bool valuesMatch(const Json& found, const Json& expected);
// Throws ScenarioError when a found value has another kind than the expected one (null, the
// value of anything gone, matches every kind).
void checkFoundKind(const Json& found, const Json& expected, const std::string& expr);

// Rounds single-precision values stored in doubles to their shortest decimal form.
Json tidyFloats(Json value);

}  // namespace native
