// Moves the player's character with the joystick on every physics step.
#pragma once

#include "engine/component.h"
#include "engine/parameter_memo.h"
#include "engine/registry.h"

namespace engine {
class Animator;
}

namespace game {

class Joystick;

class JoystickPlayerController : public engine::Component {
  CAPER_COMPONENT(JoystickPlayerController)

  engine::CompRef<Joystick> joystick;
  float kAngleLerpFactor = 10;
  float moveSpeed = 10;
  float _speed = 0;
  engine::CompRef<engine::Animator> m_animator;
  bool isbodyGardAnimation = false;

  void start() override;
  void physicsStep() override;

 private:
  void MovePlayer();

  engine::ParameterMemo runSet_;  // "isRun", set on every physics step
};

}  // namespace game
