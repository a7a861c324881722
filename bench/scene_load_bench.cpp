// Loading the shipped campus: the whole load (read, check, build, walkable grid), then waking
// it and its first frame, which is what a host does when it puts the scene in play. The
// counters give each kind of work in total and the longest single step, in milliseconds: a
// host that spreads the load over frames spends at most that on one of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "campus_text.h"
#include "engine/scene_loader.h"
#include "engine/services/services.h"
#include "engine/world.h"

namespace {

using bench::campusText;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void BM_CampusSceneLoad(benchmark::State& state) {
  const std::string text = campusText();
  std::map<std::string, double> spent;
  double longest = 0, wake = 0, firstFrame = 0;
  for (auto _ : state) {
    engine::MemoryServices services(3);
    auto world = std::make_unique<engine::World>(services.services());
    engine::SceneLoad load(*world, text, "campus.json");
    for (;;) {
      const std::string work = load.nextWork();
      const auto t = Clock::now();
      const bool more = load.step();
      const double ms = msSince(t);
      spent[work] += ms;
      longest = std::max(longest, ms);
      if (!more) break;
    }
    if (!load.succeeded()) {
      state.SkipWithError(load.errors().front().c_str());
      return;
    }
    auto t = Clock::now();
    world->wakeAll();
    wake += msSince(t);
    t = Clock::now();
    world->frame(1.0f / 60);
    firstFrame += msSince(t);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  for (auto& [work, ms] : spent) state.counters[work + " ms"] = ms / n;
  state.counters["longest step ms"] = longest;
  state.counters["wake ms"] = wake / n;
  state.counters["first frame ms"] = firstFrame / n;
}

BENCHMARK(BM_CampusSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
