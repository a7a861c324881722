#include "input/JoystickPlayerController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/world.h"
#include "input/Joystick.h"
#include "common/SceneNeeds.h"

namespace game {

void JoystickPlayerController::describe(engine::ClassBuilder<JoystickPlayerController>& c) {
  c.field("joystick", &JoystickPlayerController::joystick)
      .field("kAngleLerpFactor", &JoystickPlayerController::kAngleLerpFactor)
      .field("moveSpeed", &JoystickPlayerController::moveSpeed).within(-1e4, 1e4)
      .field("_speed", &JoystickPlayerController::_speed)
      .field("m_animator", &JoystickPlayerController::m_animator)
      .field("isbodyGardAnimation", &JoystickPlayerController::isbodyGardAnimation);
}
CAPER_REGISTER_COMPONENT(JoystickPlayerController)

namespace {

// Radians to degrees, with the factor the steering has always used.
constexpr float kRadiansToDegrees = 57.29578f;

// The signed angle from `from` to `to` the short way round, in (-180, 180].
float shortestAngle(float from, float to) {
  const float d = to - from;
  float r = d - std::floor(d / 360.0f) * 360.0f;
  r = std::clamp(r, 0.0f, 360.0f);
  if (r > 180.0f) r -= 360.0f;
  return r;
}

}  // namespace

void JoystickPlayerController::start() {
  m_animator = engine::CompRef<engine::Animator>::of(getComponent<engine::Animator>());
  isbodyGardAnimation = false;
  std::vector<std::string> missing;
  if (!joystick) missing.emplace_back("joystick (the Joystick that steers)");
  if (!m_animator) missing.emplace_back("an Animator on its object");
  reportMissingLinks(*this, missing);
}

void JoystickPlayerController::physicsStep() { MovePlayer(); }

void JoystickPlayerController::MovePlayer() {
  engine::Animator* animator = m_animator.get();
  const Joystick* stick = joystick.get();
  // Without a joystick the character stands as if it were released.
  if (!stick || !stick->IsTouched) {
    if (animator) animator->setBool("isRun", false, runSet_);
    isbodyGardAnimation = false;
    return;
  }

  const float dt = world().deltaTime();
  const float h = stick->Horizontal;
  const float v = stick->Vertical;
  const float lengthSquared = h * h + v * v;

  engine::GameObject& body = object();
  const float target = engine::portable::atan2(h, v) * kRadiansToDegrees;
  const float heading = body.localEulerAngles().y;
  const float delta = shortestAngle(heading, target);
  // Facing away slows the walk; at 90 degrees or more the character turns on the spot.
  const float turnPenalty = std::clamp(std::fabs(delta) / 90.0f, 0.0f, 1.0f);
  const float blend = std::clamp(dt * kAngleLerpFactor * lengthSquared, 0.0f, 1.0f);
  body.setLocalEulerAngles({0, heading + delta * blend, 0});

  // The penalty used the heading before the turn; the step goes along the heading after it.
  const engine::Vec3 forward = body.forward();
  _speed = (1 - turnPenalty) * moveSpeed * std::sqrt(lengthSquared);
  body.setPosition(body.position() + forward.normalized() * (dt * _speed));

  if (animator) animator->setBool("isRun", true, runSet_);
  isbodyGardAnimation = true;
}

}  // namespace game
