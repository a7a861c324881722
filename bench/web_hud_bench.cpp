// What the page's heads-up work costs per frame next to the campus frame itself: a campus frame,
// and the overlay's collection with the feedback watch (cues, the unaffordable look, hints).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "campus_text.h"
#include "../platform/web/src/feedback.h"
#include "../platform/web/src/hud_model.h"
#include "engine/scene_loader.h"
#include "engine/services/services.h"
#include "engine/world.h"

namespace {

using bench::campusText;

struct Campus {
  Campus() : world(services.services()) {
    engine::loadScene(world, campusText(), "campus.json");
    for (int i = 0; i < 60; ++i) world.frame(1.0f / 60.0f);
  }
  engine::MemoryServices services;
  engine::World world;
};

void BM_CampusFrame(benchmark::State& state) {
  Campus c;
  for (auto _ : state) c.world.frame(1.0f / 60.0f);
}
BENCHMARK(BM_CampusFrame);

void BM_HudCollectAndFeedback(benchmark::State& state) {
  Campus c;
  web::FeedbackWatch watch;
  std::vector<engine::ObjectRef> shaken;
  for (auto _ : state) {
    std::vector<web::HudElement> hud = web::collectHud(c.world);
    if (state.range(0)) {
      benchmark::DoNotOptimize(watch.afterFrame(c.world, shaken));
      for (web::HudElement& e : hud)
        if (engine::UiRect* r = e.object.getComponent<engine::UiRect>(); r && r->raycastTarget)
          e.poor = !watch.affordable(*e.object.get());
      benchmark::DoNotOptimize(watch.hints(c.world));
    }
    benchmark::DoNotOptimize(hud);
  }
}
BENCHMARK(BM_HudCollectAndFeedback)->Arg(0)->Arg(1);

}  // namespace
