// Shared pieces of the character tests: the player, a victim with its emoji, pants and set
// points, a student, walkable ground and the destination provider, as scene JSON; loading a
// scene that must load cleanly; and clock helpers that run up to a moment after an event.
//
// Layout (ground at y = 0): the player waits at (0, 1, -15), out of everyone's reach; a
// victim stands at (0, 0, 0), its set position is (4, 0, 3), its front point (4, 0, 13)
// (straight ahead, +z) and its back point (-4, 0, 3) (to its -x side).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animator.h"
#include "engine/physics_components.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "player/PlayerController.h"
#include "support/test_world.h"

namespace characters_fixture {

using engine::Json;
using engine::ObjectRef;
using engine::Vec3;
using testing_support::kFrame;
using testing_support::TestWorld;

inline Json vec(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

inline Json object(const std::string& id, Vec3 position = {}, Json components = Json::object()) {
  return {{"id", id}, {"name", id}, {"position", vec(position)}, {"components", std::move(components)}};
}

inline const Vec3 kPlayerAway{0, 1, -15};
inline const Vec3 kSetPosition{4, 0, 3};
inline const Vec3 kFrontPoint{4, 0, 13};
inline const Vec3 kBackPoint{-4, 0, 3};

// Walkable ground centred on `at`, `size` wide in x and z.
inline Json ground(const std::string& id, Vec3 at, float sizeX, float sizeZ) {
  return object(id, at, {{"NavRegion", {{"size", Json::array({sizeX, sizeZ})}}}});
}

// The player's character: tagged "Player", a dynamic body and a solid capsule, with a
// PlayerController whose setAnimationIndex the tests set directly.
inline Json player(Vec3 at = kPlayerAway, bool controller = true) {
  Json components = {{"Rigidbody", Json::object()},
                     {"Collider", {{"shape", "capsule"}, {"radius", 0.4}, {"height", 1.8}}}};
  if (controller) components["PlayerController"] = Json::object();
  Json o = object("player", at, components);
  o["tag"] = "Player";
  return o;
}

inline Json triggerCapsule() {
  return {{"shape", "capsule"}, {"center", vec({0, 1, 0})}, {"radius", 0.5}, {"height", 2}, {"isTrigger", true}};
}

// A victim with id `id` at `at`: a trigger capsule, an Animator with "isWalk" and "aiIndex",
// a NavAgent, Ai and aiController. Its five emoji and two pants are its children (emoji and
// Pants2 hidden, positions relative to it); its set position and look points are the
// layout's.
inline std::vector<Json> victim(const std::string& id = "victim", Vec3 at = {}, int animationIndex = 0) {
  std::vector<Json> out;
  Json emoji = Json::array();
  for (int i = 0; i < 5; ++i) emoji.push_back("@" + id + "_emoji" + std::to_string(i));
  Json v = object(id, at,
                  {{"Collider", triggerCapsule()},
                   {"Animator", {{"bools", {{"isWalk", false}}}, {"ints", {{"aiIndex", 0}}}}},
                   {"NavAgent", Json::object()},
                   {"Ai", {{"radius", 3}}},
                   {"aiController",
                    {{"AnimationIndex", animationIndex},
                     {"lookFrontSide", "@" + id + "_front"},
                     {"LookBackSide", "@" + id + "_back"},
                     {"AiSetPosition", "@" + id + "_set"},
                     {"Pants1", "@" + id + "_pants1"},
                     {"Pants2", "@" + id + "_pants2"},
                     {"emoji", emoji}}}});
  v["tag"] = "ai";
  out.push_back(v);
  for (int i = 0; i < 5; ++i) {
    Json e = object(id + "_emoji" + std::to_string(i), {0, 2.5f, 0});
    e["parent"] = id;
    e["active"] = false;
    out.push_back(e);
  }
  Json pants1 = object(id + "_pants1");
  pants1["parent"] = id;
  out.push_back(pants1);
  Json pants2 = object(id + "_pants2");
  pants2["parent"] = id;
  pants2["active"] = false;
  out.push_back(pants2);
  out.push_back(object(id + "_set", kSetPosition));
  out.push_back(object(id + "_front", kFrontPoint));
  out.push_back(object(id + "_back", kBackPoint));
  return out;
}

// A student at `at`: a trigger capsule, an Animator with "isIdle" and "std_Index", and
// StudentAI with a hidden emoji.
inline std::vector<Json> student(const std::string& id, Vec3 at) {
  Json s = object(id, at,
                  {{"Collider", triggerCapsule()},
                   {"Animator", {{"bools", {{"isIdle", false}}}, {"ints", {{"std_Index", 0}}}}},
                   {"StudentAI", {{"Emoji", "@" + id + "_emoji"}}}});
  s["tag"] = "std_ai";
  Json e = object(id + "_emoji", {0, 2.5f, 0});
  e["parent"] = id;
  e["active"] = false;
  return {s, e};
}

// The destination provider.
inline Json provider(const std::string& id, Vec3 at, float range) {
  return object(id, at, {{"GetPoint", {{"Range", range}}}});
}

// Loads `objects` and `templates` as a scene on the ground y = 0; fails the test on any error.
inline void load(TestWorld& t, const std::vector<Json>& objects, const std::vector<Json>& templates = {}) {
  Json scene = {{"name", "fixture"}, {"ground", 0}, {"objects", objects}, {"templates", templates}};
  std::vector<std::string> errors = t.load(scene.dump());
  ASSERT_TRUE(errors.empty()) << errors.front();
}

inline std::vector<Json> join(std::vector<std::vector<Json>> parts) {
  std::vector<Json> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

template <class T>
T& component(const TestWorld& t, const std::string& id) {
  T* c = t.byId(id).getComponent<T>();
  if (!c) throw std::logic_error("fixture object \"" + id + "\" has no " + T::kTypeName);
  return *c;
}

inline engine::Animator& animator(const TestWorld& t, const std::string& id) {
  return component<engine::Animator>(t, id);
}

inline game::PlayerController& playerController(const TestWorld& t) {
  return component<game::PlayerController>(t, "player");
}

// Runs frames until the next one would start at `time` (so every frame ending by then has run).
inline void runTo(TestWorld& t, double time) {
  while (t.world.time() < time - 1e-6) t.frames(1);
}

// Runs frames until `done` holds after a frame; returns the start time of that frame. Fails
// the test (and returns -1) if it does not happen within `limit` seconds.
template <class F>
double runUntil(TestWorld& t, F done, double limit = 5) {
  const double end = t.world.time() + limit;
  while (t.world.time() < end) {
    const double start = t.world.time();
    t.frames(1);
    if (done()) return start;
  }
  ADD_FAILURE() << "the awaited change did not happen within " << limit << " s";
  return -1;
}

inline float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace characters_fixture
