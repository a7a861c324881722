// The page's own work per campus frame, natively (the browser runs the same code as wasm): the
// 3D view's lists, the world labels with their sight tests, the heads-up overlay's collection and
// the feedback watch, walked as the browser host walks them after each frame. The GL calls and
// the page's DOM writes are not part of it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "campus_text.h"
#include "../platform/web/src/feedback.h"
#include "../platform/web/src/hud_model.h"
#include "../platform/web/src/label_sight.h"
#include "../platform/web/src/renderer.h"
#include "../platform/web/src/scene_draw.h"
#include "engine/camera.h"
#include "engine/physics_components.h"
#include "engine/scene_loader.h"
#include "engine/services/services.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace {

using bench::campusText;

// The campus with the presentation's memory, shown on a 390 x 844 CSS pixel phone.
struct Page {
  Page() : world(services.services()) {
    engine::loadScene(world, campusText(), "campus.json");
    for (int i = 0; i < 60; ++i) present();
  }
  // A frame after the warm-up, on its own for profilers (valgrind --toggle-collect='*measuredFrame*').
  [[gnu::noinline]] void measuredFrame() { present(); }
  // One frame of the game, then what the browser host does with it.
  void present() {
    world.frame(1.0f / 60.0f);
    const engine::Vec2 screen = world.ui().screenSize();
    web::ViewSetup view;
    engine::Camera* cam = engine::Camera::current(world);
    if (cam) {
      engine::GameObject& o = cam->object();
      web::Lens lens = web::saneLens(cam->fieldOfView, cam->nearClip, cam->farClip);
      view.aspect = 390.0f / 844.0f;
      view.view = web::viewMatrix(o.position(), o.rotation());
      view.proj = web::perspective(lens.fovY, view.aspect, lens.nearClip, lens.farClip);
      view.eye = o.position();
    }
    std::optional<float> ground = world.physics().raw().groundHeight();
    std::optional<web::Frustum> frustum;
    if (cam) frustum.emplace(view.proj * view.view);
    time += 1.0 / 60;
    draw.build(world, 1.0f / 60, time, ground.value_or(0), lists, &labelled, cam ? &view.eye : nullptr,
               frustum ? &*frustum : nullptr);
    labels.clear();
    for (engine::GameObject* o : labelled)
      if (auto l = web::worldLabelOf(*o, cam ? &view.view : nullptr, cam ? &view.proj : nullptr, screen, &labelTexts))
        labels.push_back(std::move(*l));
    if (cam) {
      web::applyLabelSight(labels, draw, {view.eye, screen, 390 / screen.x, 390});
      benchmark::DoNotOptimize(web::playerScreenBox(draw, view.view, view.proj, screen));
    }
    std::vector<web::HudElement> hud = web::collectHud(world, hudKinds);
    std::vector<engine::ObjectRef> shaken;
    benchmark::DoNotOptimize(feedback.afterFrame(world, shaken));
    for (web::HudElement& e : hud)
      if (e.takesTaps)
        if (const engine::GameObject* o = e.object.get()) e.poor = !feedback.affordable(*o);
    benchmark::DoNotOptimize(feedback.hints(world));
    benchmark::DoNotOptimize(hud);
  }

  engine::MemoryServices services{7};
  engine::World world;
  double time = 0;
  web::SceneDrawBuilder draw;
  web::DrawLists lists;
  std::vector<engine::GameObject*> labelled;
  std::vector<web::WorldLabel> labels;
  web::LabelTextMemo labelTexts;
  web::HudKinds hudKinds;
  web::FeedbackWatch feedback;
};

void BM_CampusFrameWithPresentation(benchmark::State& state) {
  Page page;
  for (auto _ : state) page.measuredFrame();
}
BENCHMARK(BM_CampusFrameWithPresentation)->Unit(benchmark::kMicrosecond);

}  // namespace
