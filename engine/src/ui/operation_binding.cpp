/*
 * Ties a UI field to a named operation on a component of a scene object and runs it on request.
 * checkOperationBinding tests the JSON against the scene and the registry; applyOperationBinding
 * then splits the same text without testing it again, so it must run only after the check has
 * returned an empty string. invoke looks up the component and the operation anew on each call, and
 * returns false if one of them cannot be found, as when the target has been destroyed.
 */
#include "engine/ui/operation_binding.h"

#include "engine/world.h"

namespace engine {

Component* OperationBinding::component() const {
  GameObject* o = target.get();
  if (!o) return nullptr;
  // The type name has to match exactly, and the first component that carries it is used.
  for (auto& c : o->components())
    if (type == c->typeName()) return c.get();
  return nullptr;
}

bool OperationBinding::invoke() const {
  if (!bound()) return false;
  Component* c = component();
  if (!c) return false;
  const ClassInfo* info = Registry::instance().find(type);
  const Operation* op = info ? info->operation(operation) : nullptr;
  if (!op) return false;
  (*op)(*c);
  return true;
}

namespace detail {

namespace {
std::string operationList(const ClassInfo& info) {
  if (info.operations.empty()) return "it lists none";
  std::string s = "it lists";
  for (std::size_t i = 0; i < info.operations.size(); ++i) s += (i ? ", " : " ") + info.operations[i].first;
  return s;
}
}  // namespace

std::string checkOperationBinding(const Json& v, const SceneRefs& refs) {
  const std::string expected = FieldCodec<OperationBinding>::expected;
  // Null is a legal value and leaves the field unbound.
  if (v.is_null()) return "";
  if (!v.is_object()) return expected;
  for (auto& [key, value] : v.items())
    if (key != "target" && key != "operation") return expected + "; unknown key \"" + key + "\"";
  auto target = v.find("target");
  auto operation = v.find("operation");
  if (target == v.end() || operation == v.end()) return expected + "; it needs both \"target\" and \"operation\"";
  if (!operation->is_string() || operation->get<std::string>().empty())
    return expected + "; \"operation\" must be a non-empty string";
  // A target that is not a string becomes empty text and fails the form test below.
  std::string text = target->is_string() ? target->get<std::string>() : "";
  auto dot = text.find('.');
  if (text.size() < 2 || text[0] != '@' || dot == std::string::npos || dot < 2 || dot + 1 == text.size())
    return expected + "; \"target\" must be \"@id.Type\"";
  // The first dot parts the id from the type: "@door.Button" has it at index 5, which gives "door"
  // and "Button". The test above has made sure that neither is empty.
  std::string id = text.substr(1, dot - 1), type = text.substr(dot + 1);
  if (!refs.hasObject(id)) return "a binding to an existing object; no object has the id \"" + id + "\"";
  if (!refs.hasComponent(id, type)) return "a binding to an existing component; object \"" + id + "\" has no " + type;
  const ClassInfo* info = Registry::instance().find(type);
  if (!info) return "a binding to a registered component type; there is no type " + type;
  std::string name = operation->get<std::string>();
  if (!info->operation(name))
    return "an operation that " + type + " lists; " + type + " has no operation \"" + name + "\" (" +
           operationList(*info) + ")";
  return "";
}

void applyOperationBinding(OperationBinding& f, const Json& v, const SceneRefs& refs) {
  // Reset first, so that null clears an earlier binding.
  f = {};
  if (v.is_null()) return;
  std::string text = v["target"].get<std::string>();
  auto dot = text.find('.');
  f.target = refs.object(text.substr(1, dot - 1));
  f.type = text.substr(dot + 1);
  f.operation = v["operation"].get<std::string>();
}

Json readOperationBinding(const OperationBinding& f) {
  if (!f.bound()) return nullptr;
  return Json{{"target", objectName(f.target)}, {"component", f.type}, {"operation", f.operation}};
}

}  // namespace detail

}  // namespace engine
