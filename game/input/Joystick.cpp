#include "input/Joystick.h"

#include <string>
#include <vector>

#include "engine/world.h"
#include "common/SceneNeeds.h"
#include "input/TouchRecord.h"

namespace game {

void Joystick::describe(engine::ClassBuilder<Joystick>& c) {
  c.field("circle", &Joystick::circle)
      .field("dot", &Joystick::dot)
      .field("oneTouch", &Joystick::oneTouch)
      .field("touchPosition", &Joystick::touchPosition)
      .field("moveDirection", &Joystick::moveDirection)
      .field("maxRadius", &Joystick::maxRadius)
      .field("IsTouched", &Joystick::IsTouched)
      .field("Horizontal", &Joystick::Horizontal)
      .field("Vertical", &Joystick::Vertical)
      .field("speedKoef", &Joystick::speedKoef)
      .field("showJoystick", &Joystick::showJoystick);
}
CAPER_REGISTER_COMPONENT(Joystick)

void Joystick::start() {
  std::vector<std::string> missing;
  if (!circle) missing.emplace_back("circle (the base image)");
  if (!dot) missing.emplace_back("dot (the knob image)");
  reportMissingLinks(*this, missing);
  circle.setActive(false);
  dot.setActive(false);
}

void Joystick::pointerDown(const engine::PointerEvent& e) {
  services().log->log(__func__);
  pointerDrag(e);
}

void Joystick::pointerDrag(const engine::PointerEvent& e) {
  if (!e.moved()) return;
  if (e.pointerId != 0) return;
  // The position comes from the frame's first touch, whichever finger that is.
  oneTouch = world().input().touch(0);
  touchPosition = oneTouch.position;
  if (!IsTouched) {
    // First movement since the release: the base goes under the finger as it is now.
    IsTouched = true;
    if (showJoystick) {
      circle.setActive(true);
      dot.setActive(true);
    }
    const engine::Vec3 at{touchPosition.x, touchPosition.y, 0};
    circle.setPosition(at);
    dot.setPosition(at);
  }
  Move();
}

void Joystick::Move() {
  dot.setPosition({touchPosition.x, touchPosition.y, 0});
  // The knob's position relative to the base is its offset from the base's centre.
  const engine::Vec3 local = dot.localPosition();
  engine::Vec2 offset{local.x, local.y};
  if (offset.sqrMagnitude() > maxRadius * maxRadius) {
    const float length = offset.magnitude();
    offset = {offset.x / length * maxRadius, offset.y / length * maxRadius};
  }
  dot.setLocalPosition({offset.x, offset.y, 0});

  const engine::Vec3 knob = dot.position();
  const engine::Vec3 base = circle.position();
  moveDirection = {(knob.x - base.x) * speedKoef, (knob.y - base.y) * speedKoef};
  Horizontal = moveDirection.x;
  Vertical = moveDirection.y;
}

void Joystick::pointerUp(const engine::PointerEvent& e) {
  // Any finger pressed on the element lets go, not only the one that steers.
  (void)e;
  IsTouched = false;
  circle.setActive(false);
  dot.setActive(false);
}

}  // namespace game
