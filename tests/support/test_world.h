// A world on in-memory services, stepped by the fixed 1/60 s clock.
#pragma once

#include <cmath>
#include <string>

#include "engine/scene_loader.h"
#include "engine/services/services.h"
#include "engine/world.h"

namespace testing_support {

constexpr float kFrame = 1.0f / 60.0f;

struct TestWorld {
  explicit TestWorld(std::uint64_t seed = 1) : services(seed), world(services.services()) {}

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }
  // Runs whole frames until `s` seconds have passed since now.
  void seconds(double s) { frames(static_cast<int>(std::ceil(s / kFrame - 1e-6))); }

  // Loads a scene from JSON text; returns the errors (empty on success).
  std::vector<std::string> load(const std::string& json, const std::string& file = "test.json") {
    return engine::loadScene(world, json, file);
  }
  engine::ObjectRef byId(const std::string& id) const { return world.findBySceneId(id); }

  engine::MemoryServices services;
  engine::World world;
};

}  // namespace testing_support
