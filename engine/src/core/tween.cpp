/*
 * Animates object poses over time. The starting calls record the current pose and the target and
 * queue a tween in added_. advance() moves the queue into tweens_, turns the clock into a progress
 * from 0 to 1, and has apply() ease it and write the pose. Finished tweens are only marked during
 * the pass and erased at its end.
 */
#include "engine/tween.h"

#include <algorithm>

#include "engine/world.h"

namespace engine {

namespace {
// Slack in seconds, so rounding in the clock does not cost a tween one more frame.
constexpr double kTimeEpsilon = 1e-6;
}

float applyEase(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
  }
  return t;
}

Tween& TweenSystem::add(Tween::Kind kind, ObjectRef object, float duration) {
  auto t = std::make_unique<Tween>();
  t->kind_ = kind;
  t->target_ = object;
  // A tween begun by a completion action counts from the time being advanced to. World time still
  // holds the start of the frame then, which would make the new tween's first step one frame too
  // long.
  t->startTime_ = advancing_ ? advanceTime_ : world_.time();
  t->duration_ = std::max(0.0f, duration);
  added_.push_back(std::move(t));
  // The tween lives on the heap, so this reference survives the move into tweens_. It ends when
  // the finished tween is erased.
  return *added_.back();
}

Tween& TweenSystem::move(ObjectRef object, Vec3 target, float duration) {
  Tween& t = add(Tween::Kind::Move, object, duration);
  t.from_ = object.position();
  t.to_ = target;
  return t;
}

Tween& TweenSystem::rotate(ObjectRef object, Vec3 eulerTarget, float duration) {
  Tween& t = add(Tween::Kind::Rotate, object, duration);
  GameObject* o = object.get();
  t.fromRotation_ = o ? o->rotation() : Quat{};
  t.toRotation_ = Quat::euler(eulerTarget);
  return t;
}

Tween& TweenSystem::scale(ObjectRef object, float uniformTarget, float duration) {
  return scale(object, Vec3{uniformTarget, uniformTarget, uniformTarget}, duration);
}

Tween& TweenSystem::scale(ObjectRef object, Vec3 target, float duration) {
  Tween& t = add(Tween::Kind::Scale, object, duration);
  t.from_ = object.localScale();
  t.to_ = target;
  return t;
}

Tween& TweenSystem::jump(ObjectRef object, Vec3 target, float power, int jumps, float duration) {
  Tween& t = add(Tween::Kind::Jump, object, duration);
  t.from_ = object.position();
  t.to_ = target;
  t.jumpPower_ = power;
  t.jumps_ = std::max(1, jumps);
  return t;
}

Tween& TweenSystem::lookAt(ObjectRef object, Vec3 point, float duration, AxisConstraint constraint, Vec3 up) {
  Tween& t = add(Tween::Kind::LookAt, object, duration);
  GameObject* o = object.get();
  // The caller still gets a tween to configure; advance() drops it because its target is gone.
  if (!o) return t;
  t.fromRotation_ = o->rotation();
  Vec3 dir = point - o->position();
  Vec3 euler = o->eulerAngles();
  Quat look = Quat::lookRotation(dir, up);
  Vec3 lookEuler = look.eulerAngles();
  switch (constraint) {
    case AxisConstraint::None:
      // A point closer than about 1e-6 gives no usable direction, so the object keeps its
      // rotation.
      t.toRotation_ = dir.sqrMagnitude() > 1e-12f ? look : t.fromRotation_;
      return t;
    case AxisConstraint::Y: {
      // Only the heading changes: the vertical part of the direction is dropped.
      Vec3 flat{dir.x, 0, dir.z};
      // Heading 0 faces +z and 90 faces +x. A point straight above or below keeps the present
      // heading.
      float heading = flat.sqrMagnitude() > 1e-12f ? portable::atan2(flat.x, flat.z) * kRadToDeg : euler.y;
      t.toRotation_ = Quat::euler(euler.x, heading, euler.z);
      return t;
    }
    case AxisConstraint::X:
      t.toRotation_ = Quat::euler(lookEuler.x, euler.y, euler.z);
      return t;
    case AxisConstraint::Z:
      t.toRotation_ = Quat::euler(euler.x, euler.y, lookEuler.z);
      return t;
  }
  return t;
}

void TweenSystem::apply(Tween& t, float progress) {
  GameObject* o = t.target_.get();
  if (!o) return;
  float e = applyEase(t.ease_, progress);
  switch (t.kind_) {
    case Tween::Kind::Move:
      o->setPosition(lerp(t.from_, t.to_, e));
      break;
    case Tween::Kind::Scale:
      o->setLocalScale(lerp(t.from_, t.to_, e));
      break;
    case Tween::Kind::Rotate:
    case Tween::Kind::LookAt:
      // The end writes the target rotation itself, so no interpolation error remains.
      o->setRotation(progress >= 1 ? t.toRotation_ : slerp(t.fromRotation_, t.toRotation_, e));
      break;
    case Tween::Kind::Jump: {
      // Horizontal motion and the straight rise or fall follow the ease; each jump adds an
      // arc of the given height over its share of the (unwarped) time.
      Vec3 p = lerp(t.from_, t.to_, e);
      // With 2 jumps, progress 0.75 gives phase 1.5 and u 0.5. The arc factor 4 * 0.5 * 0.5 is 1,
      // so the object is at the top of its second jump.
      float phase = progress * static_cast<float>(t.jumps_);
      float u = phase - std::floor(phase);
      if (progress >= 1) u = 0;
      p.y += t.jumpPower_ * 4.0f * u * (1.0f - u);
      o->setPosition(progress >= 1 ? t.to_ : p);
      break;
    }
  }
}

void TweenSystem::advance(double now) {
  // Tweens created during this frame start advancing next frame; completion actions that
  // start new tweens add them to the next frame as well.
  for (auto& t : added_) tweens_.push_back(std::move(t));
  added_.clear();
  advancing_ = true;
  advanceTime_ = now;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    auto& t = tweens_[i];
    if (t->finished_) continue;
    // A tween whose target is gone ends without running its completion action.
    if (!t->target_.alive()) {
      t->finished_ = true;
      continue;
    }
    double elapsed = now - t->startTime_;
    float progress = t->duration_ <= 0 ? 1.0f
                                       : static_cast<float>(std::clamp(elapsed / t->duration_, 0.0, 1.0));
    // A duration of 0.5 with 0.4999995 elapsed counts as complete.
    if (elapsed + kTimeEpsilon >= t->duration_) progress = 1;
    apply(*t, progress);
    if (progress >= 1) {
      t->finished_ = true;
      if (t->onComplete_) {
        // The action is moved out and the tween already marked finished, so the action runs once.
        auto action = std::move(t->onComplete_);
        t->onComplete_ = nullptr;
        action();
      }
    }
  }
  advancing_ = false;
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->finished_; }),
                tweens_.end());
}

// Marks without erasing, because a completion action may destroy objects while advance() is
// walking tweens_. Completion actions of killed tweens do not run.
void TweenSystem::killAll(ObjectRef object) {
  for (auto& t : tweens_)
    if (t->target_ == object) t->finished_ = true;
  for (auto& t : added_)
    if (t->target_ == object) t->finished_ = true;
}

}  // namespace engine
