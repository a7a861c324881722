#include "engine/scene_loader.h"

#include <map>
#include <optional>
#include <set>

#include "engine/nav_components.h"
#include "engine/physics_components.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

namespace {

struct Declared {
  const Json* json = nullptr;
  bool isTemplate = false;
  std::vector<std::string> types;
};

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Line and column (1-based) of a byte offset in text.
std::pair<std::size_t, std::size_t> lineColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

bool isVec3(const Json& v) {
  return v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number();
}
Vec3 toVec3(const Json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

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
  Component* component(const std::string& id, const std::string& type) const override {
    GameObject* o = object(id).get();
    if (!o) return nullptr;
    for (auto& c : o->components())
      if (type == c->typeName()) return c.get();
    return nullptr;
  }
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

class Checker {
 public:
  Checker(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

  void error(const std::string& where, const std::string& what) { errors_.push_back(file_ + ": " + where + ": " + what); }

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
      if (declared.count(key)) {
        error("object " + inQuotes(key), "duplicate id (" + where + ")");
        continue;
      }
      Declared d;
      d.json = &o;
      d.isTemplate = isTemplate;
      auto comps = o.find("components");
      if (comps != o.end() && comps->is_object())
        for (auto& [type, value] : comps->items()) d.types.push_back(type);
      declared[key] = d;
    }
  }

  void checkObject(const std::string& id, const Declared& d, const std::map<std::string, Declared>& declared) {
    static const std::set<std::string> known = {"id",    "name",  "tag",   "parent",
                                                "active", "position", "euler", "scale", "components"};
    std::string where = "object " + inQuotes(id);
    const Json& o = *d.json;
    for (auto& [key, value] : o.items())
      if (!known.count(key)) error(where, "unknown key " + inQuotes(key));
    auto expectType = [&](const char* key, bool (*ok)(const Json&), const char* what) {
      auto it = o.find(key);
      if (it != o.end() && !ok(*it))
        error(where + ", " + inQuotes(key), std::string("expected ") + what + ", found " + detail::describeJson(*it));
    };
    expectType("name", [](const Json& v) { return v.is_string(); }, "a string");
    expectType("tag", [](const Json& v) { return v.is_string(); }, "a string");
    expectType("active", [](const Json& v) { return v.is_boolean(); }, "a boolean");
    expectType("position", isVec3, "an array of 3 numbers");
    expectType("euler", isVec3, "an array of 3 numbers");
    expectType("scale", [](const Json& v) { return v.is_number() || isVec3(v); }, "a number or an array of 3 numbers");
    if (auto p = o.find("parent"); p != o.end() && !p->is_null()) {
      if (!p->is_string()) {
        error(where + ", \"parent\"", "expected an object id, found " + detail::describeJson(*p));
      } else {
        auto it = declared.find(p->get<std::string>());
        if (it == declared.end())
          error(where + ", \"parent\"", "no object has the id " + inQuotes(p->get<std::string>()));
        else if (it->second.isTemplate != d.isTemplate)
          error(where + ", \"parent\"", d.isTemplate ? "a template's parent must be a template"
                                                     : "a scene object's parent must be a scene object");
        else if (hasCycle(id, declared))
          error(where + ", \"parent\"", "the parent chain loops back to this object");
      }
    }
    auto comps = o.find("components");
    if (comps == o.end()) return;
    if (!comps->is_object()) {
      error(where + ", \"components\"", "expected an object of components by type name");
      return;
    }
    CheckRefs refs(declared);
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
  static bool hasCycle(const std::string& start, const std::map<std::string, Declared>& declared) {
    std::set<std::string> seen{start};
    std::string at = start;
    for (;;) {
      auto it = declared.find(at);
      if (it == declared.end()) return false;
      auto p = it->second.json->find("parent");
      if (p == it->second.json->end() || !p->is_string()) return false;
      at = p->get<std::string>();
      if (!seen.insert(at).second) return true;
    }
  }

  std::string file_;
  std::vector<std::string>& errors_;
};

struct Parsed {
  Json root;
  std::map<std::string, Declared> declared;
  std::vector<std::string> order;  // ids in file order, objects then templates
};

std::optional<Parsed> parseAndCheck(std::string_view text, const std::string& file, std::vector<std::string>& errors) {
  Parsed p;
  try {
    p.root = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    auto [line, column] = lineColumn(text, e.byte > 0 ? e.byte - 1 : 0);
    std::string what = e.what();
    auto pos = what.find(": ");
    if (pos != std::string::npos) what = what.substr(pos + 2);
    errors.push_back(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": malformed JSON: " + what);
    return std::nullopt;
  }
  Checker checker(file, errors);
  if (!p.root.is_object()) {
    checker.error("top level", "expected an object with \"objects\"");
    return std::nullopt;
  }
  static const std::set<std::string> known = {"name", "index", "ground", "objects", "templates", "navigation"};
  for (auto& [key, value] : p.root.items())
    if (!known.count(key)) checker.error("top level", "unknown key " + inQuotes(key));
  if (auto n = p.root.find("name"); n != p.root.end() && !n->is_string())
    checker.error("\"name\"", "expected a string, found " + detail::describeJson(*n));
  if (auto n = p.root.find("index"); n != p.root.end() && !n->is_number_integer())
    checker.error("\"index\"", "expected an integer, found " + detail::describeJson(*n));
  if (auto n = p.root.find("ground"); n != p.root.end() && !n->is_null() && !n->is_number())
    checker.error("\"ground\"", "expected a number or null, found " + detail::describeJson(*n));
  if (auto n = p.root.find("navigation"); n != p.root.end()) {
    if (!n->is_object())
      checker.error("\"navigation\"", "expected an object");
    else
      for (auto& [key, value] : n->items()) {
        if (key != "cellSize" && key != "agentRadius")
          checker.error("\"navigation\"", "unknown key " + inQuotes(key));
        else if (!value.is_number() || value.get<double>() < 0 || (key == "cellSize" && value.get<double>() <= 0))
          checker.error("\"navigation\", " + inQuotes(key), "expected a positive number");
      }
  }
  for (const char* section : {"objects", "templates"}) {
    auto it = p.root.find(section);
    if (it == p.root.end()) continue;
    if (!it->is_array()) {
      checker.error(inQuotes(section), "expected an array, found " + detail::describeJson(*it));
      continue;
    }
    checker.collect(*it, std::string(section) == "templates", p.declared);
  }
  for (const char* section : {"objects", "templates"}) {
    auto it = p.root.find(section);
    if (it == p.root.end() || !it->is_array()) continue;
    for (auto& o : *it)
      if (o.is_object() && o.contains("id") && o["id"].is_string()) {
        std::string id = o["id"].get<std::string>();
        auto d = p.declared.find(id);
        if (d != p.declared.end() && d->second.json == &o) {
          p.order.push_back(id);
          checker.checkObject(id, d->second, p.declared);
        }
      }
  }
  if (!errors.empty()) return std::nullopt;
  return p;
}

}  // namespace

std::vector<std::string> checkScene(std::string_view text, const std::string& fileName) {
  std::vector<std::string> errors;
  parseAndCheck(text, fileName, errors);
  return errors;
}

std::vector<std::string> loadScene(World& world, std::string_view text, const std::string& fileName) {
  std::vector<std::string> errors;
  auto parsed = parseAndCheck(text, fileName, errors);
  if (!parsed) return errors;
  Parsed& p = *parsed;

  world.sceneName = p.root.value("name", std::string());
  world.sceneIndex = p.root.value("index", -1);
  if (auto g = p.root.find("ground"); g != p.root.end())
    world.physics().setGroundHeight(g->is_null() ? std::nullopt : std::optional<float>(g->get<float>()));
  if (auto n = p.root.find("navigation"); n != p.root.end()) {
    if (n->contains("cellSize")) world.navigation().cellSize = (*n)["cellSize"].get<float>();
    if (n->contains("agentRadius")) world.navigation().agentRadius = (*n)["agentRadius"].get<float>();
  }

  world.setDeferWake(true);
  std::map<std::string, ObjectRef> built;
  for (const std::string& id : p.order) {
    const Declared& d = p.declared.at(id);
    const Json& o = *d.json;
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
    built[id] = ref;
  }
  for (const std::string& id : p.order) {
    const Json& o = *p.declared.at(id).json;
    GameObject& obj = *built[id].get();
    if (auto parent = o.find("parent"); parent != o.end() && parent->is_string())
      obj.setParent(built[parent->get<std::string>()], false);
    if (o.contains("active")) obj.setActive(o["active"].get<bool>());
  }
  for (const std::string& id : p.order) {
    const Json& o = *p.declared.at(id).json;
    if (auto comps = o.find("components"); comps != o.end())
      for (auto& [type, fields] : comps->items()) {
        (void)fields;
        built[id].get()->attach(Registry::instance().find(type)->create());
      }
  }
  BuildRefs refs(built);
  for (const std::string& id : p.order) {
    const Json& o = *p.declared.at(id).json;
    GameObject& obj = *built[id].get();
    auto comps = o.find("components");
    if (comps == o.end()) continue;
    std::size_t slot = 0;
    for (auto& [type, fields] : comps->items()) {
      Component& c = *obj.components()[slot++];
      const ClassInfo* info = Registry::instance().find(type);
      for (auto& [name, value] : fields.items()) info->field(name)->apply(c, value, refs);
    }
  }
  world.setDeferWake(false);
  world.wakeAll();
  return {};
}

}  // namespace engine
