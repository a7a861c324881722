// The floating on-screen joystick. The first moving drag of the first finger places the base
// (`circle`) under it; the knob (`dot`, a child of the base) then follows the finger within
// `maxRadius` of the base's centre, and the knob's offset times `speedKoef` is published in
// `Horizontal` and `Vertical`. Any release lets go. Both images live in screen space, so their
// world positions are screen pixels.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace game {

class Joystick : public engine::Component {
  CAPER_COMPONENT(Joystick)

  engine::ObjectRef circle;
  engine::ObjectRef dot;
  engine::Touch oneTouch;
  engine::Vec2 touchPosition;
  engine::Vec2 moveDirection;
  float maxRadius = 0;
  bool IsTouched = false;
  float Horizontal = 0;
  float Vertical = 0;
  float speedKoef = 0.02f;
  bool showJoystick = false;

  void start() override;
  void pointerDown(const engine::PointerEvent& e) override;
  void pointerDrag(const engine::PointerEvent& e) override;
  void pointerUp(const engine::PointerEvent& e) override;

 private:
  void Move();
};

}  // namespace game
