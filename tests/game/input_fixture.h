// Shared pieces of the joystick and movement tests: a screen with the joystick's pad, base and
// knob, and helpers that deliver pointer events straight to the joystick's handlers with the
// frame's touches set the way the host would set them.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/world.h"
#include "input/Joystick.h"
#include "support/test_world.h"

namespace input_fixture {

// The pad fills the screen and takes pointers; the base and knob take none, so a press on
// them still lands on the pad. Both images start shown so that the start's hiding is visible.
inline std::string joystickScene(float maxRadius, bool showJoystick, float circleScale = 1) {
  return R"({ "objects": [
    { "id": "canvas", "components": { "Canvas": {} } },
    { "id": "pad", "name": "Pad", "parent": "canvas",
      "components": { "UiRect": { "size": [1080, 1920] },
                      "Joystick": { "circle": "@circle", "dot": "@dot", "maxRadius": )" +
         std::to_string(maxRadius) + R"(, "showJoystick": )" + (showJoystick ? "true" : "false") + R"( } } },
    { "id": "circle", "parent": "canvas", "scale": )" +
         std::to_string(circleScale) + R"(,
      "components": { "UiRect": { "size": [200, 200], "raycastTarget": false } } },
    { "id": "dot", "parent": "circle",
      "components": { "UiRect": { "size": [80, 80], "raycastTarget": false } } }
  ] })";
}

struct JoystickRig {
  explicit JoystickRig(float maxRadius = 100, bool showJoystick = true, float circleScale = 1) {
    const auto errors = t.load(joystickScene(maxRadius, showJoystick, circleScale));
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    circle = t.byId("circle");
    dot = t.byId("dot");
    stick = t.byId("pad").getComponent<game::Joystick>();
    t.frames(1);
  }

  // Touch 0 of the frame is at `firstTouch`; the event is pointer `id` having moved by `delta`.
  void press(int id, engine::Vec2 firstTouch, engine::Vec2 delta = {}) {
    touchesAt(firstTouch);
    stick->pointerDown({id, firstTouch, delta});
  }
  void drag(int id, engine::Vec2 firstTouch, engine::Vec2 delta = {1, 0}) {
    touchesAt(firstTouch);
    stick->pointerDrag({id, firstTouch, delta});
  }
  void release(int id) { stick->pointerUp({id, {}, {}}); }
  void touchesAt(engine::Vec2 p) {
    engine::Touch touch;
    touch.position = p;
    touch.phase = engine::TouchPhase::Moved;
    t.world.input().setTouches({touch});
  }

  testing_support::TestWorld t;
  engine::ObjectRef circle, dot;
  game::Joystick* stick = nullptr;
};

}  // namespace input_fixture
