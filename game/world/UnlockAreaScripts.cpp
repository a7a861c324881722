/*
 * Moves money from the player's balance into a pad until its price is paid. Contacts only set or
 * clear isTigger; the GiveMoney routine, started once by start(), reads that flag at each step and
 * does the paying. update() shows the amount owed and switches the area on when it reaches zero or
 * less. The next Player contact then plays the pulse and turns the trigger off.
 */
#include "world/UnlockAreaScripts.h"

#include <string>

#include "common/MoneyText.h"
#include "engine/physics_components.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "player/PlayerController.h"
#include "common/SaturatingMath.h"
#include "common/SceneNeeds.h"

namespace game {

namespace {
constexpr int kStep = 10;            // dollars per payment step, and the balance needed to pay
constexpr double kStepSeconds = 0.11;
constexpr float kMoneyRise = 3;      // the money object starts this far above the player
constexpr float kJumpPower = 2;
constexpr float kJumpSeconds = 0.5f;
constexpr float kMoneyLifetime = 0.3f;  // shorter than the jump: the copy vanishes mid-air
constexpr float kPulseScale = 1.2f;
constexpr float kPulseSeconds = 0.3f;

// Returns the first collider that is both a box and a trigger, or null, so other colliders on the
// object are passed over.
engine::Collider* boxTrigger(const engine::GameObject& o) {
  for (engine::Collider* c : o.getComponents<engine::Collider>())
    if (c->shape == "box" && c->isTrigger) return c;
  return nullptr;
}
}  // namespace

void UnlockAreaScripts::describe(engine::ClassBuilder<UnlockAreaScripts>& c) {
  c.field("isTigger", &UnlockAreaScripts::isTigger)
      .field("UnlockAmmountValue", &UnlockAreaScripts::UnlockAmmountValue)
      .field("UnlockArea", &UnlockAreaScripts::UnlockArea)
      .field("DollerPrefab", &UnlockAreaScripts::DollerPrefab)
      .field("player", &UnlockAreaScripts::player)
      .field("AmmountText", &UnlockAreaScripts::AmmountText)
      .field("_playerController", &UnlockAreaScripts::_playerController);
}
CAPER_REGISTER_COMPONENT(UnlockAreaScripts)

void UnlockAreaScripts::start() {
  isTigger = false;
  _playerController = engine::CompRef<PlayerController>::of(world().findComponent<PlayerController>());
  SceneNeeds(*this)
      .need(_playerController.alive(), "a PlayerController in the scene")
      .need(boxTrigger(object()) != nullptr, "a box trigger Collider on its object")
      .need(UnlockArea.alive(), "UnlockArea")
      .need(DollerPrefab.alive(), "DollerPrefab")
      .need(player.alive(), "player")
      .need(AmmountText.alive(), "AmmountText")
      .report();
  startRoutine(GiveMoney());
}

void UnlockAreaScripts::update() {
  amountShown_.show(AmmountText.get(), "", UnlockAmmountValue, "$");
  if (UnlockAmmountValue > 0) {
    // Set on each update, so the area follows the amount owed whatever changed it.
    UnlockArea.setActive(false);
  } else {
    UnlockArea.setActive(true);
    // Stops GiveMoney from paying on after the debt is gone, even if the player still stands on
    // the pad.
    isTigger = false;
  }
}

void UnlockAreaScripts::contactStay(engine::Collider& other) {
  if (!other.object().compareTag("Player")) return;
  PlayerController* pc = _playerController.get();
  if (pc && pc->CurrentdollerValue >= kStep) isTigger = true;
  if (UnlockAmmountValue > 0) return;

  // Paid: one pulse of the area, then the pad hears no more contacts.
  isTigger = false;
  // The callback holds its own copy of the reference instead of the pad, and checks the area again
  // because it may be gone when the first half of the pulse ends.
  engine::ObjectRef area = UnlockArea;
  world().tweens().scale(area, kPulseScale, kPulseSeconds).onComplete([area] {
    if (engine::World* w = area.world(); w && area.alive()) w->tweens().scale(area, 1.0f, kPulseSeconds);
  });
  TurnOffTrigger();
}

void UnlockAreaScripts::contactEnd(engine::Collider& other) {
  if (other.object().compareTag("Player")) isTigger = false;
}

engine::Routine UnlockAreaScripts::GiveMoney() {
  for (;;) {
    if (isTigger) {
      PlayerController* pc = _playerController.get();
      if (pc) pc->CurrentdollerValue = saturatingSubtract(pc->CurrentdollerValue, kStep);
      // The amount may end below zero: 25 goes to 15, 5 and then -5, which is why paid is tested
      // as zero or less.
      UnlockAmmountValue = saturatingSubtract(UnlockAmmountValue, kStep);

      const engine::Vec3 from = player.position() + engine::Vec3{0, kMoneyRise, 0};
      engine::ObjectRef money = world().instantiate(DollerPrefab, from);
      if (money) {
        world().tweens().jump(money, object().position(), kJumpPower, 1, kJumpSeconds);
        world().destroy(money, kMoneyLifetime);
      }
      // A balance of 20 pays once and drops to 10, which clears the flag; the next contactStay
      // sets it again, since 10 still covers a step.
      if (!pc || pc->CurrentdollerValue <= kStep) isTigger = false;
    }
    // The wait stands outside the test so that an idle pad also yields; otherwise the loop would
    // spin without end.
    co_await engine::wait(kStepSeconds);
  }
}

void UnlockAreaScripts::TurnOffTrigger() {
  if (engine::Collider* box = boxTrigger(object())) box->setEnabled(false);
}

}  // namespace game
