#include "presentation/LoadingManager.h"

#include "engine/ui/elements.h"
#include "engine/world.h"
#include "common/SceneNeeds.h"

namespace game {

void LoadingManager::describe(engine::ClassBuilder<LoadingManager>& c) {
  c.field("LoadingBar", &LoadingManager::LoadingBar);
}
CAPER_REGISTER_COMPONENT(LoadingManager)

namespace {
constexpr float kFillPerFrame = 0.02f;
constexpr int kCampusScene = 1;
}  // namespace

void LoadingManager::start() {
  engine::Image* bar = LoadingBar.getComponent<engine::Image>();
  if (!bar) {
    reportMissingLinks(*this, {"LoadingBar (an object with an Image)"});
    return;
  }
  bar->setFillAmount(0);
}

void LoadingManager::update() {
  engine::Image* bar = LoadingBar.getComponent<engine::Image>();
  // Without a bar there is nothing to fill: go straight on to the campus rather than stall.
  if (!bar) {
    world().requestSceneLoad(kCampusScene);
    return;
  }
  // Per frame, not per second; single precision, so the bar first reads full at frame 51.
  bar->setFillAmount(bar->fillAmount() + kFillPerFrame);
  if (bar->fillAmount() >= 1.0f) world().requestSceneLoad(kCampusScene);
}

}  // namespace game
