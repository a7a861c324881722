/*
 * Drives the bodyguard from two separate inputs read every frame: the target's position sets the
 * agent's destination, and the player's joystick flag sets the run animation. start() fills in the
 * handles to the agent, the joystick controller and the animator, while target is only checked
 * there and not looked up. update() works with whichever of them are present.
 */
#include "characters/BodyGard_scripts.h"

#include "characters/ContactVolume.h"
#include "common/SceneNeeds.h"
#include "engine/animator.h"
#include "engine/nav_components.h"
#include "engine/world.h"
#include "input/JoystickPlayerController.h"

namespace game {

void BodyGard_scripts::describe(engine::ClassBuilder<BodyGard_scripts>& c) {
  c.field("target", &BodyGard_scripts::target)
      .field("bodyGardAgaint", &BodyGard_scripts::bodyGardAgaint)
      .field("b_nimation", &BodyGard_scripts::b_nimation)
      .field("_playerJoystickController", &BodyGard_scripts::_playerJoystickController);
}
CAPER_REGISTER_COMPONENT(BodyGard_scripts)

void BodyGard_scripts::start() {
  bodyGardAgaint = engine::CompRef<engine::NavAgent>::of(getComponent<engine::NavAgent>());
  _playerJoystickController =
      engine::CompRef<JoystickPlayerController>::of(world().findComponent<JoystickPlayerController>());
  b_nimation = engine::CompRef<engine::Animator>::of(getComponent<engine::Animator>());
  SceneNeeds(*this)
      .need(bodyGardAgaint.alive(), "a NavAgent on its object")
      .need(_playerJoystickController.alive(), "a JoystickPlayerController in the scene")
      .need(b_nimation.alive(), "an Animator on its object")
      .need(target.alive(), "target")
      .report();
}

void BodyGard_scripts::update() {
  // The destination is renewed every frame, whether or not the target has moved.
  engine::NavAgent* agent = bodyGardAgaint.get();
  // With the target gone no new destination is given, so the agent is left with the last one it
  // got.
  if (agent && target.alive()) agent->setDestination(target.position());
  // The run animation follows the joystick, not the bodyguard's own motion.
  engine::Animator* animator = b_nimation.get();
  JoystickPlayerController* joystick = _playerJoystickController.get();
  // If either one is missing, "isRun" is left as it was.
  if (animator && joystick) animator->setBool("isRun", joystick->isbodyGardAnimation, runSet_);
}

}  // namespace game
