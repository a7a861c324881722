// Shared pieces of the world-object and shop tests: scene objects as JSON, and loading a
// scene that must load cleanly.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/world.h"
#include "support/test_world.h"

namespace world_fixture {

using engine::Json;
using engine::Vec3;
using testing_support::kFrame;
using testing_support::TestWorld;

inline Json vec(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// The player's character: tagged "Player", a dynamic body and a solid capsule, standing on
// the ground at `at` (x, z). `controller` adds the PlayerController with `fields`.
inline Json playerObject(const std::string& id, Vec3 at, bool controller = true, Json fields = Json::object()) {
  Json components = {{"Rigidbody", Json::object()},
                     {"Collider", {{"shape", "capsule"}, {"radius", 0.5}, {"height", 2}}}};
  if (controller) components["PlayerController"] = std::move(fields);
  return {{"id", id}, {"tag", "Player"}, {"position", vec({at.x, 1, at.z})}, {"components", components}};
}

// A plain object with optional components.
inline Json object(const std::string& id, Json components = Json::object()) {
  return {{"id", id}, {"components", std::move(components)}};
}

// Loads `objects` and `templates` as a scene; fails the test on any load error.
inline void load(TestWorld& t, const std::vector<Json>& objects, const std::vector<Json>& templates = {}) {
  Json scene = {{"name", "fixture"}, {"objects", objects}, {"templates", templates}};
  std::vector<std::string> errors = t.load(scene.dump());
  ASSERT_TRUE(errors.empty()) << errors.front();
}

template <class T>
T& component(TestWorld& t, const std::string& id) {
  T* c = t.byId(id).getComponent<T>();
  if (!c) throw std::logic_error("fixture object \"" + id + "\" has no " + T::kTypeName);
  return *c;
}

// The heading of an object's forward axis in degrees, 0..360 (0 faces +z, 90 faces +x).
inline float heading(engine::ObjectRef o) {
  Vec3 f = o.forward();
  float h = std::atan2(f.x, f.z) * 57.29578f;
  return h < 0 ? h + 360 : h;
}

}  // namespace world_fixture
