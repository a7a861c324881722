// Tweens: timed changes of an object's position, rotation or scale.
// A tween reads its start value when it is created, writes its property on every advance
// (from the frame after its creation), runs its completion action once at the end, and ends
// at once, without completing, when its object is destroyed. Tweens on the same property run
// side by side; the one advanced last in a frame wins that frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };
float applyEase(Ease ease, float t);

enum class AxisConstraint { None, X, Y, Z };

class Tween {
 public:
  enum class Kind { Move, Rotate, Scale, Jump, LookAt };

  // Runs once when the tween reaches its end. Capture handles, not raw pointers.
  Tween& onComplete(std::function<void()> action) {
    onComplete_ = std::move(action);
    return *this;
  }
  Tween& setEase(Ease ease) {
    ease_ = ease;
    return *this;
  }
  Kind kind() const { return kind_; }
  ObjectRef target() const { return target_; }
  float duration() const { return duration_; }

 private:
  friend class TweenSystem;
  Kind kind_ = Kind::Move;
  ObjectRef target_;
  double startTime_ = 0;
  float duration_ = 0;
  Ease ease_ = Ease::OutQuad;
  Vec3 from_{};
  Vec3 to_{};
  Quat fromRotation_{};
  Quat toRotation_{};
  float jumpPower_ = 0;
  int jumps_ = 1;
  bool finished_ = false;
  std::function<void()> onComplete_;
};

class TweenSystem {
 public:
  explicit TweenSystem(World& world) : world_(world) {}

  // Moves the world position to target.
  Tween& move(ObjectRef object, Vec3 target, float duration);
  // Turns the world rotation to the given Euler angles (degrees), the shortest way.
  Tween& rotate(ObjectRef object, Vec3 eulerTarget, float duration);
  // Scales the local scale to a uniform value or to a per-axis scale.
  Tween& scale(ObjectRef object, float uniformTarget, float duration);
  Tween& scale(ObjectRef object, Vec3 target, float duration);
  // Jumps to target: horizontal motion eased, `jumps` vertical arcs of height `power`.
  Tween& jump(ObjectRef object, Vec3 target, float power, int jumps, float duration);
  // Turns to face a point; with a constraint only that axis' angle changes.
  Tween& lookAt(ObjectRef object, Vec3 point, float duration,
                AxisConstraint constraint = AxisConstraint::None, Vec3 up = Vec3::up());

  // Advances every tween to `now`, the end of the current frame. Tweens created during the
  // frame count from its start, so their first advance covers one frame; those created by a
  // completion action during the advance start counting at `now`.
  void advance(double now);
  std::size_t active() const { return tweens_.size(); }
  // Ends every tween on the object, without completion actions.
  void killAll(ObjectRef object);

 private:
  Tween& add(Tween::Kind kind, ObjectRef object, float duration);
  void apply(Tween& t, float progress);

  World& world_;
  bool advancing_ = false;
  double advanceTime_ = 0;
  std::vector<std::unique_ptr<Tween>> tweens_;
  std::vector<std::unique_ptr<Tween>> added_;
};

}  // namespace engine
