// Cost of the frame loop: an empty frame, and a frame with many components and waiting routines.
#include <benchmark/benchmark.h>

#include "engine/registry.h"
#include "engine/services/services.h"
#include "engine/world.h"

namespace {

class Idle : public engine::Component {
  CAPER_COMPONENT(Idle)
  int ticks = 0;
  void update() override { ++ticks; }
  engine::Routine Sleep() {
    for (;;) co_await engine::wait(3600.0);
  }
};
void Idle::describe(engine::ClassBuilder<Idle>&) {}
CAPER_REGISTER_COMPONENT(Idle)

void BM_EmptyFrame(benchmark::State& state) {
  engine::MemoryServices services;
  engine::World world(services.services());
  for (auto _ : state) world.frame(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame);

// N objects, each with a component that updates every frame and owns one routine that waits.
void BM_FrameWithComponentsAndIdleRoutines(benchmark::State& state) {
  engine::MemoryServices services;
  engine::World world(services.services());
  for (int i = 0; i < state.range(0); ++i) {
    engine::ObjectRef o = world.createObject("o");
    auto& c = o.get()->addComponent<Idle>();
    c.startRoutine(c.Sleep());
  }
  world.frame(1.0f / 60.0f);
  for (auto _ : state) world.frame(1.0f / 60.0f);
  state.counters["routines"] = static_cast<double>(world.routines().pending());
}
BENCHMARK(BM_FrameWithComponentsAndIdleRoutines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
