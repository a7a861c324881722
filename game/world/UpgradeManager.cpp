/*
 * Sells two upgrades for the player's balance and remembers them in the settings store. start()
 * sets the prices, writes them on the labels and loads both flags; the button operations go
 * through Buy, which takes the money and sets a flag. Buy touches no scene object: update() passes
 * each flag to show(), which brings the buttons, locks and labels into line.
 */
#include "world/UpgradeManager.h"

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
constexpr int kWedgiePrice = 300;
constexpr int kPantPullPrice = 500;

// Brings one upgrade's objects and label in line with its flag. A flag other than 0 or 1
// leaves them as they are.
void show(int flag, engine::ObjectRef unlocked, engine::ObjectRef lock, engine::ObjectRef icon,
          const engine::CompRef<engine::TextLabel>& label) {
  // Runs on every update, so a flag loaded by start() and one just set by Buy take effect the same
  // way.
  if (flag == 1) {
    unlocked.setActive(true);
    lock.setActive(false);
    icon.setActive(false);
    if (engine::TextLabel* l = label.get()) l->setText("Unlocked");
  } else if (flag == 0) {
    // Only the lock is switched here; the unlocked object and the icon keep the state they already
    // have.
    lock.setActive(true);
  }
}
}  // namespace

void UpgradeManager::describe(engine::ClassBuilder<UpgradeManager>& c) {
  c.field("wedgie_Button_Txt", &UpgradeManager::wedgie_Button_Txt)
      .field("PantPull_Button_Txt", &UpgradeManager::PantPull_Button_Txt)
      .field("Wedgie_btn_value", &UpgradeManager::Wedgie_btn_value)
      .field("PantPull_btn_value", &UpgradeManager::PantPull_btn_value)
      .field("_playerController", &UpgradeManager::_playerController)
      .field("_joystickPlayerController", &UpgradeManager::_joystickPlayerController)
      .field("WedgieBTn", &UpgradeManager::WedgieBTn)
      .field("WedgieLock_BTN", &UpgradeManager::WedgieLock_BTN)
      .field("LockedIcon", &UpgradeManager::LockedIcon)
      .field("PantPull_BTN", &UpgradeManager::PantPull_BTN)
      .field("Pant_Lock_BTN", &UpgradeManager::Pant_Lock_BTN)
      .field("Pant_LockedIcon", &UpgradeManager::Pant_LockedIcon)
      .field("Wedgie_ActivceValue", &UpgradeManager::Wedgie_ActivceValue)
      .field("PantPullActiceValue", &UpgradeManager::PantPullActiceValue)
      .operation("WedgieBTN", &UpgradeManager::WedgieBTN)
      .operation("PantPullBTN", &UpgradeManager::PantPullBTN);
}
CAPER_REGISTER_COMPONENT(UpgradeManager)

void UpgradeManager::start() {
  // The constants win over any prices set in the scene.
  Wedgie_btn_value = kWedgiePrice;
  PantPull_btn_value = kPantPullPrice;
  // The price is a first text only: if the saved flag is 1, show() replaces it with "Unlocked" at
  // the next update.
  if (engine::TextLabel* l = wedgie_Button_Txt.get()) l->setText(priceText(Wedgie_btn_value));
  if (engine::TextLabel* l = PantPull_Button_Txt.get()) l->setText(priceText(PantPull_btn_value));
  _playerController = engine::CompRef<PlayerController>::of(world().findComponent<PlayerController>());
  _joystickPlayerController =
      engine::CompRef<JoystickPlayerController>::of(world().findComponent<JoystickPlayerController>());
  // The store is used without a null test, so the services must provide it before start() runs.
  engine::SettingsStore& store = *services().store;
  // These keys must match the ones WedgieBTN and PantPullBTN pass to Buy, or a purchase would not
  // be found again.
  Wedgie_ActivceValue = store.getInt("active");
  PantPullActiceValue = store.getInt("pantactive");
  SceneNeeds(*this)
      .need(_playerController.alive(), "a PlayerController in the scene")
      .need(wedgie_Button_Txt.alive(), "wedgie_Button_Txt")
      .need(PantPull_Button_Txt.alive(), "PantPull_Button_Txt")
      .need(WedgieBTn.alive(), "WedgieBTn")
      .need(WedgieLock_BTN.alive(), "WedgieLock_BTN")
      .need(LockedIcon.alive(), "LockedIcon")
      .need(PantPull_BTN.alive(), "PantPull_BTN")
      .need(Pant_Lock_BTN.alive(), "Pant_Lock_BTN")
      .need(Pant_LockedIcon.alive(), "Pant_LockedIcon")
      .report();
}

void UpgradeManager::update() {
  show(Wedgie_ActivceValue, WedgieBTn, WedgieLock_BTN, LockedIcon, wedgie_Button_Txt);
  show(PantPullActiceValue, PantPull_BTN, Pant_Lock_BTN, Pant_LockedIcon, PantPull_Button_Txt);
}

void UpgradeManager::WedgieBTN() { Buy(Wedgie_btn_value, Wedgie_ActivceValue, "active"); }

void UpgradeManager::PantPullBTN() { Buy(PantPull_btn_value, PantPullActiceValue, "pantactive"); }

// Here flag refers to the upgrade's own member, so setting it is what makes the next update()
// unlock the buttons. With a balance of 750, the wedgie leaves 450, and the pants pull at 500 is
// then refused without any change.
void UpgradeManager::Buy(int price, int& flag, const char* key) {
  PlayerController* pc = _playerController.get();
  if (!pc || pc->CurrentdollerValue < price) return;
  engine::SettingsStore& store = *services().store;
  pc->CurrentdollerValue = saturatingSubtract(pc->CurrentdollerValue, price);
  // The reduced balance is stored together with the flag, so the store holds both sides of the
  // purchase.
  store.setInt("Money", pc->CurrentdollerValue);
  flag = 1;
  store.setInt(key, 1);
}

}  // namespace game
