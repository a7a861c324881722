// The loading screen: fills the bar by a fixed step on every frame update and asks for the
// campus (scene index 1) once the bar is full, on every frame until the scene is replaced.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/registry.h"

namespace game {

class LoadingManager : public engine::Component {
  CAPER_COMPONENT(LoadingManager)

  engine::ObjectRef LoadingBar;

  void start() override;
  void update() override;
};

}  // namespace game
