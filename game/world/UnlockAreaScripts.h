// An unlock pad: while the player stands on it with money to spare, 10 dollars at a time flow
// from the balance into the pad; once nothing is owed its hidden area shows, pulses at the
// player's next contact and the pad stops taking contacts.
#pragma once

#include "common/MoneyText.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/registry.h"
#include "engine/routine.h"

namespace engine {
class RichTextLabel;
}

namespace game {

class PlayerController;

class UnlockAreaScripts : public engine::Component {
  CAPER_COMPONENT(UnlockAreaScripts)

  // Money is to flow into the pad on the next payment step.
  bool isTigger = false;
  // Still owed, in dollars; the scene value is the pad's price. No lower bound.
  int UnlockAmmountValue = 0;

 private:
  engine::ObjectRef UnlockArea;
  engine::ObjectRef DollerPrefab;

 public:
  engine::ObjectRef player;
  engine::CompRef<engine::RichTextLabel> AmmountText;

  void start() override;
  void update() override;
  void contactStay(engine::Collider& other) override;
  void contactEnd(engine::Collider& other) override;

  // The payment loop, started at start-up; one step of 10 dollars every 0.11 s while isTigger.
  engine::Routine GiveMoney();

 private:
  engine::CompRef<PlayerController> _playerController;

  // Turns off the pad's box-shaped trigger volume, so no more contacts arrive.
  void TurnOffTrigger();

  NumberLabel amountShown_;  // what AmmountText shows, formatted again only when it changes
};

}  // namespace game
