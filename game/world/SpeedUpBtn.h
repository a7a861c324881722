// The speed-up button: each tap that the balance covers makes the player walk 0.5 faster and
// doubles the price. Once the next price would pass the 32-bit range the button reads "Max"
// and sells no more.
#pragma once

#include "common/MoneyText.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/registry.h"

namespace engine {
class TextLabel;
}

namespace game {

class PlayerController;
class JoystickPlayerController;

class SpeedUpBtn : public engine::Component {
  CAPER_COMPONENT(SpeedUpBtn)

  void start() override;
  void update() override;
  void tap() override;

  // True once the button has stopped selling: the price can double no further.
  bool soldOut() const { return soldOut_; }

 private:
  engine::CompRef<engine::TextLabel> speedButton_Txt;
  int speed_btn_value = 0;  // the price of the next speed-up
  engine::CompRef<PlayerController> _playerController;
  engine::CompRef<JoystickPlayerController> _joystickPlayerController;

  bool soldOut_ = false;
  NumberLabel priceShown_;  // what speedButton_Txt shows while the speed-up is on sale
};

}  // namespace game
