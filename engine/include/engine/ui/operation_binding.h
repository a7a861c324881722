// A call of a component's bindable operation, set in a scene file as
//   {"target": "@id.Type", "operation": "Name"}   or   null.
// The scene check makes sure the object exists, carries a component of that type and that the
// type lists the operation (ClassBuilder::operation); invoking goes through the registry.
#pragma once

#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/registry.h"

namespace engine {

struct OperationBinding {
  ObjectRef target;
  std::string type;       // registered component type on the target
  std::string operation;  // one of that type's operations

  bool bound() const { return !operation.empty(); }
  // The target's first component of `type`, or nullptr when the target or component is gone.
  Component* component() const;
  // Calls the operation. False (and nothing happens) when unbound, or the target, its
  // component or the operation is gone.
  bool invoke() const;
};

namespace detail {
std::string checkOperationBinding(const Json& v, const SceneRefs& refs);
void applyOperationBinding(OperationBinding& f, const Json& v, const SceneRefs& refs);
Json readOperationBinding(const OperationBinding& f);
}  // namespace detail

template <>
struct FieldCodec<OperationBinding> {
  static constexpr bool isReference = true;
  static constexpr const char* expected = "a binding {\"target\": \"@id.Type\", \"operation\": \"Name\"} or null";
  static std::string check(const Json& v, const SceneRefs& refs) { return detail::checkOperationBinding(v, refs); }
  static void apply(OperationBinding& f, const Json& v, const SceneRefs& refs) {
    detail::applyOperationBinding(f, v, refs);
  }
  static Json read(const OperationBinding& f) { return detail::readOperationBinding(f); }
  static void follow(const OperationBinding& f, std::vector<RefTarget>& out) {
    out.push_back({f.target, f.component()});
  }
  static void remap(OperationBinding& f, const RemapFn& fn) { f.target = fn(f.target); }
};

}  // namespace engine
