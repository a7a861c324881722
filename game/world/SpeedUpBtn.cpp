/*
 * Sells walking speed for the player's balance. start() finds the two player components and sets
 * the first price, tap() takes the money, raises moveSpeed and prepares the next price, and
 * update() draws the label from that state, so tap() never touches the text itself.
 */
#include "world/SpeedUpBtn.h"

#include <limits>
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
constexpr int kFirstPrice = 100;
constexpr float kSpeedGain = 0.5f;

// Whether twice the price still fits in 32 bits.
constexpr bool canDouble(int price) {
  // Starting from 100, the price doubles 24 times to 1677721600; that is above 1073741823, half
  // the maximum, so the purchase at that price is the last.
  return price <= std::numeric_limits<int>::max() / 2 && price >= std::numeric_limits<int>::min() / 2;
}
}  // namespace

void SpeedUpBtn::describe(engine::ClassBuilder<SpeedUpBtn>& c) {
  c.field("speedButton_Txt", &SpeedUpBtn::speedButton_Txt)
      .field("speed_btn_value", &SpeedUpBtn::speed_btn_value)
      .field("_playerController", &SpeedUpBtn::_playerController)
      .field("_joystickPlayerController", &SpeedUpBtn::_joystickPlayerController);
}
CAPER_REGISTER_COMPONENT(SpeedUpBtn)

void SpeedUpBtn::start() {
  // Replaces whatever price the scene gave the field.
  speed_btn_value = kFirstPrice;
  _playerController = engine::CompRef<PlayerController>::of(world().findComponent<PlayerController>());
  _joystickPlayerController =
      engine::CompRef<JoystickPlayerController>::of(world().findComponent<JoystickPlayerController>());
  SceneNeeds(*this)
      .need(_playerController.alive(), "a PlayerController in the scene")
      .need(_joystickPlayerController.alive(), "a JoystickPlayerController in the scene")
      .need(speedButton_Txt.alive(), "speedButton_Txt")
      .report();
}

void SpeedUpBtn::update() {
  engine::TextLabel* label = speedButton_Txt.get();
  if (!label) return;
  if (soldOut_)
    label->setText("Max");
  else
    priceShown_.show(label, "$", speed_btn_value, "");
}

void SpeedUpBtn::tap() {
  PlayerController* pc = _playerController.get();
  // A balance equal to the price is enough.
  if (soldOut_ || !pc || pc->CurrentdollerValue < speed_btn_value) return;
  pc->CurrentdollerValue = saturatingSubtract(pc->CurrentdollerValue, speed_btn_value);
  if (JoystickPlayerController* mover = _joystickPlayerController.get()) mover->moveSpeed += kSpeedGain;
  if (canDouble(speed_btn_value)) {
    speed_btn_value *= 2;
    return;
  }
  // The price has reached its last doubling: stop selling, as the bodyguard button does.
  soldOut_ = true;
  // soldOut_ already blocks tap(), so the sale ends even on an object without a Button.
  if (engine::Button* button = getComponent<engine::Button>()) button->interactable = false;
}

}  // namespace game
