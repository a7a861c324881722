// What recording and replaying cost on the campus: the state hash the page takes once a second,
// and a frame of the campus against the real time it stands for (1/60 s).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "campus_text.h"
#include "engine/scene_loader.h"
#include "engine/services/services.h"
#include "engine/state_hash.h"
#include "engine/world.h"

namespace {

using bench::campusText;

struct Campus {
  engine::MemoryServices services{7};
  engine::World world{services.services()};
  Campus() {
    engine::loadScene(world, campusText(), "campus.json");
    for (int i = 0; i < 120; ++i) world.frame(1.0f / 60);
  }
};

void BM_StateHashCampus(benchmark::State& state) {
  Campus c;
  for (auto _ : state) benchmark::DoNotOptimize(engine::stateHash(c.world));
}
BENCHMARK(BM_StateHashCampus)->Unit(benchmark::kMillisecond);

// A replay runs frames as fast as it can: realTimeFactor is game seconds per real second.
void BM_CampusFrameAgainstRealTime(benchmark::State& state) {
  Campus c;
  for (auto _ : state) c.world.frame(1.0f / 60);
  state.counters["realTimeFactor"] =
      benchmark::Counter(1.0 / 60, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CampusFrameAgainstRealTime)->Unit(benchmark::kMicrosecond);

}  // namespace
