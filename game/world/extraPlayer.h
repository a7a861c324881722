// The bodyguard button: one purchase for 300 shows the bodyguard, turns the button off and
// makes its label read "Max".
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/registry.h"

namespace engine {
class TextLabel;
}

namespace game {

class PlayerController;
class JoystickPlayerController;

class extraPlayer : public engine::Component {
  CAPER_COMPONENT(extraPlayer)

  void start() override;
  void tap() override;

 private:
  engine::CompRef<engine::TextLabel> bodyguard_Button_Txt;
  int bodyguard_btn_value = 0;
  engine::CompRef<PlayerController> _playerController;
  engine::CompRef<JoystickPlayerController> _joystickPlayerController;

 public:
  engine::ObjectRef BodyGuard;  // hidden in the scene, shown by the purchase
};

}  // namespace game
