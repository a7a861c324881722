// The upgrade shop: sells the wedgie (300) and the pants pull (500) once and for good, saving
// each bought flag, and keeps the shop's buttons, lock icons and labels in line with them.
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

class UpgradeManager : public engine::Component {
  CAPER_COMPONENT(UpgradeManager)

 private:
  engine::CompRef<engine::TextLabel> wedgie_Button_Txt;
  engine::CompRef<engine::TextLabel> PantPull_Button_Txt;
  int Wedgie_btn_value = 0;
  int PantPull_btn_value = 0;
  engine::CompRef<PlayerController> _playerController;
  engine::CompRef<JoystickPlayerController> _joystickPlayerController;

 public:
  engine::ObjectRef WedgieBTn;       // shown once the wedgie is bought
  engine::ObjectRef WedgieLock_BTN;  // shown while it is not
  engine::ObjectRef LockedIcon;
  engine::ObjectRef PantPull_BTN;
  engine::ObjectRef Pant_Lock_BTN;
  engine::ObjectRef Pant_LockedIcon;

 private:
  int Wedgie_ActivceValue = 0;  // 1 bought, 0 not; saved under "active"
  int PantPullActiceValue = 0;  // likewise, under "pantactive"

 public:
  // Bound to the shop's buttons. Each charges its price whenever the balance covers it.
  void WedgieBTN();
  void PantPullBTN();

  void start() override;
  void update() override;

 private:
  void Buy(int price, int& flag, const char* key);
};

}  // namespace game
