/*
 * Sells the bodyguard for the player's balance. start() sets the price, writes it on the label and
 * looks up the player; tap() does the whole sale in one go, and there is no update(), so the label
 * changes only in these two methods.
 */
#include "world/extraPlayer.h"

#include <string>

#include "common/MoneyText.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "input/JoystickPlayerController.h"
#include "player/PlayerController.h"
#include "common/SaturatingMath.h"
#include "common/SceneNeeds.h"

namespace game {

namespace {
constexpr int kPrice = 300;
}

void extraPlayer::describe(engine::ClassBuilder<extraPlayer>& c) {
  c.field("bodyguard_Button_Txt", &extraPlayer::bodyguard_Button_Txt)
      .field("bodyguard_btn_value", &extraPlayer::bodyguard_btn_value)
      .field("_playerController", &extraPlayer::_playerController)
      .field("_joystickPlayerController", &extraPlayer::_joystickPlayerController)
      .field("BodyGuard", &extraPlayer::BodyGuard);
}
CAPER_REGISTER_COMPONENT(extraPlayer)

void extraPlayer::start() {
  // Overrides a price set in the scene, and must come before the label text that is made from it.
  bodyguard_btn_value = kPrice;
  if (engine::TextLabel* label = bodyguard_Button_Txt.get()) label->setText(priceText(bodyguard_btn_value));
  _playerController = engine::CompRef<PlayerController>::of(world().findComponent<PlayerController>());
  _joystickPlayerController =
      engine::CompRef<JoystickPlayerController>::of(world().findComponent<JoystickPlayerController>());
  SceneNeeds(*this)
      .need(_playerController.alive(), "a PlayerController in the scene")
      .need(getComponent<engine::Button>() != nullptr, "a Button on its object (to take a single purchase)")
      .need(bodyguard_Button_Txt.alive(), "bodyguard_Button_Txt")
      .need(BodyGuard.alive(), "BodyGuard")
      .report();
}

void extraPlayer::tap() {
  PlayerController* pc = _playerController.get();
  // Exactly 300 is enough and leaves 0; with less, or with no player found, the tap changes
  // nothing.
  if (!pc || pc->CurrentdollerValue < bodyguard_btn_value) return;
  pc->CurrentdollerValue = saturatingSubtract(pc->CurrentdollerValue, bodyguard_btn_value);
  BodyGuard.setActive(true);
  // With the button off the UI delivers no more taps: the bodyguard is sold once.
  if (engine::Button* button = getComponent<engine::Button>()) button->interactable = false;
  // The price text from start() is not written again, so this stays on the label.
  if (engine::TextLabel* label = bodyguard_Button_Txt.get()) label->setText("Max");
}

}  // namespace game
