// A student standing about the campus: idles while the player is near and plays a 20 s
// reaction to each prank the player plays beside it.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/registry.h"
#include "engine/routine.h"

namespace engine {
class Animator;
}

namespace game {

class PlayerController;

class StudentAI : public engine::Component {
  CAPER_COMPONENT(StudentAI)

  engine::CompRef<engine::Animator> a_animator;  // the object's own, taken at start

 private:
  engine::CompRef<PlayerController> _playerController;

 public:
  engine::ObjectRef Emoji;  // shown during a reaction to a slap, kick, wedgie or pants pull

  void start() override;
  void contactStay(engine::Collider& other) override;
  void contactEnd(engine::Collider& other) override;

 private:
  engine::Routine ReturnAnimation();
  engine::Routine BAckUrinAnimation();

  void SetOwnCollider(bool on);
  void SetIdle(bool idle);
  void SetIndex(int index);
};

}  // namespace game
