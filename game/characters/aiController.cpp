/*
 * Switches a victim between wandering and being held. Contact with the player makes contactStay()
 * stop the agent and the Ai, then turn the player's prank number into a React() call, which poses
 * the victim and starts ReturnAnimation() for the 20 s hold and the restore. AnimationIndex links
 * the callbacks to that routine: it is 1 during the hold, and contactEnd() reads it before setting
 * the victim walking. The pants pull runs as a second routine alongside.
 */
#include "characters/aiController.h"

#include <string>

#include "characters/Ai.h"
#include "characters/ContactVolume.h"
#include "common/SceneNeeds.h"
#include "engine/animator.h"
#include "engine/nav_components.h"
#include "engine/physics_components.h"
#include "engine/world.h"
#include "player/PlayerController.h"

namespace game {

namespace {
constexpr double kHoldSeconds = 20.0;
constexpr std::size_t kEmojiCount = 5;
constexpr std::size_t kSharedEmoji = 4;  // shown with every reaction
}  // namespace

void aiController::describe(engine::ClassBuilder<aiController>& c) {
  c.field("AnimationIndex", &aiController::AnimationIndex)
      .field("AI_healthValue", &aiController::AI_healthValue)
      .field("a_animator", &aiController::a_animator)
      .field("_playerController", &aiController::_playerController)
      .field("_againt", &aiController::_againt)
      .field("lookFrontSide", &aiController::lookFrontSide)
      .field("LookBackSide", &aiController::LookBackSide)
      .field("AiSetPosition", &aiController::AiSetPosition)
      .field("Pants1", &aiController::Pants1)
      .field("Pants2", &aiController::Pants2)
      .field("emoji", &aiController::emoji);
}
CAPER_REGISTER_COMPONENT(aiController)

void aiController::start() {
  _playerController = engine::CompRef<PlayerController>::of(world().findComponent<PlayerController>());
  a_animator = engine::CompRef<engine::Animator>::of(getComponent<engine::Animator>());
  _againt = engine::CompRef<engine::NavAgent>::of(getComponent<engine::NavAgent>());
  SceneNeeds(*this)
      .need(_playerController.alive(), "a PlayerController in the scene")
      .need(a_animator.alive(), "an Animator on its object")
      .need(_againt.alive(), "a NavAgent on its object")
      .need(getComponent<Ai>() != nullptr, "an Ai on its object")
      .need(colliderOf(object(), "capsule") != nullptr, "a Collider on its object")
      .need(AiSetPosition.alive(), "AiSetPosition")
      .need(lookFrontSide.alive(), "lookFrontSide")
      .need(LookBackSide.alive(), "LookBackSide")
      .need(Pants1.alive(), "Pants1")
      .need(Pants2.alive(), "Pants2")
      .need(emoji.size() == kEmojiCount,
            "emoji with 5 entries (it has " + std::to_string(emoji.size()) + ")")
      .report();
}

void aiController::contactStay(engine::Collider& other) {
  engine::Animator* animator = a_animator.get();
  if (!other.object().compareTag("Player")) {
    if (animator) animator->setBool("isWalk", true, walkSet_);
    return;
  }
  // The player is near: stand still and wait for a prank.
  SetWandering(false);
  if (animator) animator->setBool("isWalk", false, walkSet_);
  PlayerController* player = _playerController.get();
  if (!player) return;
  // Emoji count from 0 and pranks from 1, so prank 3 shows emoji 2 along with the shared 4, faces
  // LookBackSide and sets aiIndex to 3.
  switch (player->setAnimationIndex) {
    case 1:  // slap
      React(0, lookFrontSide, 1, false);
      break;
    case 2:  // kick
      React(1, LookBackSide, 2, false);
      break;
    case 3:  // wedgie
      React(2, LookBackSide, 3, false);
      break;
    case 4:  // pants pull
      React(3, lookFrontSide, 4, true);
      break;
    default:  // none, or the urin kick, which is not aimed at the victim
      break;
  }
}

void aiController::contactEnd(engine::Collider& other) {
  // A reaction under way keeps the victim still until its hold is over.
  if (!other.object().compareTag("Player") || AnimationIndex != 0) return;
  SetWandering(true);
  if (engine::Animator* animator = a_animator.get()) animator->setBool("isWalk", true, walkSet_);
}

void aiController::React(std::size_t emojiIndex, engine::ObjectRef lookAt, int aiIndex, bool pantsPull) {
  ShowEmoji(emojiIndex, true);
  ShowEmoji(kSharedEmoji, true);
  if (pantsPull) startRoutine(PantsPull());
  // The move comes before the turn: facing is worked out from where the victim stands, so the
  // other order would aim it from the old spot.
  if (AiSetPosition.alive()) object().setPosition(AiSetPosition.position());
  if (lookAt.alive()) object().lookAt(lookAt.position());
  if (engine::Animator* animator = a_animator.get()) animator->setInteger("aiIndex", aiIndex);
  startRoutine(ReturnAnimation());
}

engine::Routine aiController::ReturnAnimation() {
  // Set before the collider goes off, because a contactEnd() caused by that would restart the
  // wandering if it still read 0.
  AnimationIndex = 1;
  // With its contact volume off the victim takes no contacts, so no second reaction starts.
  SetOwnCollider(false);
  co_await engine::wait(kHoldSeconds);
  if (engine::Animator* animator = a_animator.get()) animator->setInteger("aiIndex", 0);
  AnimationIndex = 0;
  SetWandering(true);
  SetOwnCollider(true);
  // Hides all five entries and not just the two shown, so the routine need not know which prank
  // started it.
  for (std::size_t i = 0; i < kEmojiCount; ++i) ShowEmoji(i, false);
}

engine::Routine aiController::PantsPull() {
  Pants1.setActive(false);
  Pants2.setActive(true);
  // React() starts this routine before it moves the victim, so the position is read only after
  // this wait, when the victim stands at its reaction spot.
  co_await engine::wait(0.5);
  // Down 0.3 below the victim over 1 s, then back up to where the victim then stands.
  const engine::Vec3 p = object().position();
  // The callback runs about 1 s later, so it captures handles and not this; if the victim is gone
  // by then, it does nothing.
  const engine::ObjectRef self = objectRef();
  const engine::ObjectRef pants = Pants2;
  // With the victim at height 1.0 the pants sink to 0.7. Down and up take 1 s each, which the 2 s
  // wait below covers, so the swap back comes about 2.5 s after the start, well inside the 20 s
  // hold.
  world().tweens().move(pants, {p.x, p.y - 0.3f, p.z}, 1.0f).onComplete([self, pants] {
    if (engine::GameObject* victim = self.get()) victim->world().tweens().move(pants, victim->position(), 1.0f);
  });
  co_await engine::wait(2.0);
  Pants1.setActive(true);
  Pants2.setActive(false);
}

void aiController::SetOwnCollider(bool on) {
  if (engine::Collider* c = colliderOf(object(), "capsule")) c->setEnabled(on);
}

void aiController::SetWandering(bool on) {
  // The agent first, then the wanderer, in both directions.
  if (engine::NavAgent* agent = _againt.get()) agent->setEnabled(on);
  if (Ai* w = wanderer()) w->setEnabled(on);
}

// On an object without an Ai the handle never becomes alive, so each call looks again and returns
// null.
Ai* aiController::wanderer() {
  // Kept by handle on this very object (a copy made from a template looks again).
  if (wanderer_.object() != objectRef() || !wanderer_.alive())
    wanderer_ = engine::CompRef<Ai>::of(getComponent<Ai>());
  return wanderer_.get();
}

// An index past the end is ignored, so a victim with 3 emoji still reacts and just lacks entries 3
// and 4.
void aiController::ShowEmoji(std::size_t index, bool visible) {
  if (index < emoji.size()) emoji[index].setActive(visible);
}

}  // namespace game
