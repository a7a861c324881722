// A touch-drag mover: pushes its object along +z at one unit a second and shifts it sideways
// by the first touch's horizontal movement while that finger moves.
#pragma once

#include "engine/component.h"
#include "engine/input.h"
#include "engine/registry.h"

namespace game {

class Movement : public engine::Component {
  CAPER_COMPONENT(Movement)

  float touchSpeed = 0.002f;
  engine::Touch touch;

  void update() override;
};

}  // namespace game
