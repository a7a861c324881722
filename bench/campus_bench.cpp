// One frame (1/60 s) of the shipped campus with every zone bought and the crowd spawned: with
// its lost wallets, watches and mobiles (every one a trigger with a resting body), and with
// them taken out, so the ratio of the two is what the items cost. Argument: 1 with the items,
// 0 without.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "campus_text.h"
#include "engine/scene_loader.h"
#include "engine/services/services.h"
#include "engine/world.h"

namespace {

std::string campusText(bool withItems) {
  const std::string text = bench::campusText();
  if (withItems) return text;
  nlohmann::json scene = nlohmann::json::parse(text);
  nlohmann::json kept = nlohmann::json::array();
  for (const nlohmann::json& o : scene["objects"]) {
    const std::string tag = o.value("tag", "");
    if (tag != "cw" && tag != "cwatch" && tag != "cm") kept.push_back(o);
  }
  scene["objects"] = kept;
  return scene.dump();
}

void BM_CampusFrame(benchmark::State& state) {
  const bool withItems = state.range(0) != 0;
  engine::MemoryServices services(3);
  for (int zone = 2; zone <= 13; ++zone) services.store.setInt("LockedZone" + std::to_string(zone), 1);
  auto world = std::make_unique<engine::World>(services.services());
  const std::vector<std::string> errors = engine::loadScene(*world, campusText(withItems), "campus.json");
  if (!errors.empty()) {
    state.SkipWithError(errors.front().c_str());
    return;
  }
  constexpr float kFrame = 1.0f / 60;
  for (int i = 0; i < 60 * 20; ++i) world->frame(kFrame);  // the spawner's crowd is out
  for (auto _ : state) world->frame(kFrame);
  state.counters["objects"] = static_cast<double>(world->objects().size());
}

BENCHMARK(BM_CampusFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
