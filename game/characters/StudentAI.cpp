/*
 * Runs a student from its contact callbacks. contactStay() turns the idle flag on while the
 * touching object is tagged Player and reads the prank number from PlayerController. A number from
 * 1 to 5 starts one of two routines, which switch the student's own collider off, wait 20 s, then
 * set the animation index back to 0 and the collider on again.
 */
#include "characters/StudentAI.h"

#include "characters/ContactVolume.h"
#include "common/SceneNeeds.h"
#include "engine/animator.h"
#include "engine/physics_components.h"
#include "engine/world.h"
#include "player/PlayerController.h"

namespace game {

namespace {
constexpr double kHoldSeconds = 20.0;
}  // namespace

void StudentAI::describe(engine::ClassBuilder<StudentAI>& c) {
  c.field("a_animator", &StudentAI::a_animator)
      .field("_playerController", &StudentAI::_playerController)
      .field("Emoji", &StudentAI::Emoji);
}
CAPER_REGISTER_COMPONENT(StudentAI)

void StudentAI::start() {
  _playerController = engine::CompRef<PlayerController>::of(world().findComponent<PlayerController>());
  a_animator = engine::CompRef<engine::Animator>::of(getComponent<engine::Animator>());
  SceneNeeds(*this)
      .need(_playerController.alive(), "a PlayerController in the scene")
      .need(a_animator.alive(), "an Animator on its object")
      .need(colliderOf(object(), "capsule") != nullptr, "a Collider on its object")
      .need(Emoji.alive(), "Emoji")
      .report();
}

void StudentAI::contactStay(engine::Collider& other) {
  if (!other.object().compareTag("Player")) {
    SetIdle(false);
    return;
  }
  SetIdle(true);
  PlayerController* player = _playerController.get();
  if (!player) return;
  // Prank 3, for example, sets std_Index to 3 and shows the emoji, while 5 sets it to 1 and shows
  // none. With 0 only the idle flag changes.
  const int prank = player->setAnimationIndex;
  if (prank >= 1 && prank <= 4) {
    SetIndex(prank);
    startRoutine(ReturnAnimation());
  } else if (prank == 5) {
    // The urin kick plays the slap's reaction, without an emoji.
    SetIndex(1);
    startRoutine(BAckUrinAnimation());
  }
}

void StudentAI::contactEnd(engine::Collider& other) {
  if (other.object().compareTag("Player")) SetIdle(false);
}

// No raw pointer is held across the wait: the helpers called after it fetch the animator and
// collider afresh and skip whichever is missing.
engine::Routine StudentAI::ReturnAnimation() {
  Emoji.setActive(true);
  // With its contact volume off the student takes no contacts, so one prank, one reaction.
  SetOwnCollider(false);
  co_await engine::wait(kHoldSeconds);
  SetIndex(0);
  Emoji.setActive(false);
  SetOwnCollider(true);
  SetIdle(false);
}

engine::Routine StudentAI::BAckUrinAnimation() {
  SetOwnCollider(false);
  co_await engine::wait(kHoldSeconds);
  SetIndex(0);
  SetOwnCollider(true);
}

// The lookup runs on each call, so switching the collider back on depends on colliderOf() still
// returning it while it is disabled.
void StudentAI::SetOwnCollider(bool on) {
  if (engine::Collider* c = colliderOf(object(), "capsule")) c->setEnabled(on);
}

void StudentAI::SetIdle(bool idle) {
  if (engine::Animator* a = a_animator.get()) a->setBool("isIdle", idle);
}

void StudentAI::SetIndex(int index) {
  if (engine::Animator* a = a_animator.get()) a->setInteger("std_Index", index);
}

}  // namespace game
