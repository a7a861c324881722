// The bodyguard: follows its target on the navigation mesh and runs while the player is
// being steered with the joystick.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/parameter_memo.h"
#include "engine/registry.h"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace game {

class JoystickPlayerController;

class BodyGard_scripts : public engine::Component {
  CAPER_COMPONENT(BodyGard_scripts)

  engine::ObjectRef target;  // what the bodyguard follows

 private:
  engine::CompRef<engine::NavAgent> bodyGardAgaint;  // the object's own, taken at start
  engine::CompRef<engine::Animator> b_nimation;      // the object's own, taken at start
  engine::CompRef<JoystickPlayerController> _playerJoystickController;
  engine::ParameterMemo runSet_;  // "isRun", set on every frame

 public:
  void start() override;
  void update() override;
};

}  // namespace game
