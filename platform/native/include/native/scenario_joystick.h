// Steering the player through the on-screen joystick with raw touches, as a finger would:
// press on the joystick's touch area, move a little so the joystick places its base, then
// keep the finger at base + offset so that its axes read what is wanted. The joystick's
// Joystick component and the player's JoystickPlayerController are found by type name and
// read through their field tables, so the game does all the steering.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/registry.h"
#include "native/scenario_session.h"

namespace native {

class JoystickDriver {
 public:
  // Finds the joystick that steers the player. Throws ScenarioError when the scene has none,
  // or its touch area cannot be pressed.
  explicit JoystickDriver(Session& session);

  // Queues a press on the touch area and a small move (the joystick places its base where the
  // finger first moves). The joystick holds from the next frame, with both axes 0.
  void press();
  // Queues a finger move so that, from the next frame, the axes read `axes`. Needs a frame
  // after press(). Nothing is queued when the finger is already there.
  void aim(engine::Vec2 axes);
  // Queues the release.
  void release();
  bool pressed() const { return pressed_; }

  // The axes as the joystick reads them now, and whether it is held.
  engine::Vec2 axes() const;
  bool held() const;
  // The longest axis pair the knob's circle allows.
  float reach() const;
  engine::ObjectRef player() const { return player_; }
  // Whether the joystick and the player's controller found at construction are still there, so
  // that a driver kept across walks steers what a new one would find.
  bool stillThere() const;
  // The player's speed factor (world units per second per unit of axis length).
  float moveSpeed() const;

 private:
  engine::Component* joystick() const;
  engine::Component* controller() const;
  float fieldFloat(engine::Component* c, const char* name, float fallback) const;
  engine::ObjectRef circle() const;
  // A field of the joystick's or the controller's class, looked up once per class and name:
  // the walk reads a few of them on every frame. Names are this driver's own literals.
  const engine::FieldInfo* field(const engine::Component& c, const char* name) const;
  engine::Json read(const engine::Component& c, const char* name) const;

  struct KnownField {
    const char* type;
    const char* name;
    const engine::FieldInfo* field;
  };
  mutable std::vector<KnownField> fields_;
  mutable std::vector<engine::RefTarget> followed_;  // circle()'s, kept between frames
  // The type names found at the joystick's and the controller's slots when they last matched:
  // a class gives the same name address every time, so the same address needs no comparison.
  mutable const char* joystickName_ = nullptr;
  mutable const char* controllerName_ = nullptr;

  Session& session_;
  engine::ObjectRef joystickObject_;
  std::uint32_t joystickSlot_ = 0;
  engine::ObjectRef player_;
  std::uint32_t controllerSlot_ = 0;
  static constexpr long long kFinger = 0x7fff'0000LL;  // host id of the steering finger
  bool pressed_ = false;
  engine::Vec2 finger_{};
};

struct WalkResult {
  bool reached = false;
  float distance = 0;  // on the ground, at the end
  engine::Vec3 player{}, target{};
  std::string problem;  // why it failed
};

// Steers the player along a walkable path until it stands within `radius` of the target's x
// and z, re-planning when it gets stuck or the target moves; gives up after `timeout` seconds
// of game time. The target is read every frame; nullopt means it is gone. `arrived`, when
// given, ends the walk as reached as soon as it holds (checked after every frame). The
// joystick is released (and that frame run) before this returns.
WalkResult walkTo(Session& session, JoystickDriver& joystick, const std::function<std::optional<engine::Vec3>()>& target,
                  double timeout, float radius = 0.6f, const std::function<bool()>& arrived = {});

}  // namespace native
