/*
 * Taps two shop buttons through the UI system and checks what each purchase does to the balance,
 * the label and the thing bought. PurchaseWorld builds the scene and runs one frame, after which
 * the labels show their first prices; a test then sets or spends the balance in PlayerController
 * and taps. The speed button can be bought again at twice the price until the next price would no
 * longer fit an int, the bodyguard once. Neither purchase writes the stored "Money".
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/elements.h"
#include "engine/ui/ui_system.h"
#include "game/world_fixture.h"
#include "input/JoystickPlayerController.h"
#include "player/PlayerController.h"
#include "world/SpeedUpBtn.h"
#include "world/extraPlayer.h"

using namespace world_fixture;
using engine::ObjectRef;
using engine::UiSystem;
using game::PlayerController;

namespace {

constexpr float kStartSpeed = 4;

// The speed-up and bodyguard buttons side by side on a canvas, the hidden bodyguard, and the
// player (saved balance `balance`) with its money label and walking speed.
struct PurchaseWorld {
  TestWorld t;
  // Both buttons get a price of 7 in the scene, which the tests expect to see replaced by 100 and
  // 300.
  explicit PurchaseWorld(int balance) {
    t.services.store.setInt("Money", balance);
    // The component type is passed as text and becomes the key of its fields, so one helper serves
    // both buttons.
    auto button = [](const char* id, float x, const char* type, Json fields) {
      return Json{{"id", id},
                  {"parent", "canvas"},
                  {"components",
                   {{"UiRect", {{"anchoredPosition", Json::array({x, 0})}}},
                    {"Button", Json::object()},
                    {type, std::move(fields)}}}};
    };
    Json player = playerObject("player", {0, 0, 0}, true, {{"DollerText", "@hud.TextLabel"}});
    // playerObject has no parameter for further components, so the walking speed is added to the
    // finished JSON.
    player["components"]["JoystickPlayerController"] = {{"moveSpeed", kStartSpeed}};
    load(t, {player, object("hud", {{"TextLabel", Json::object()}}),
             object("canvas", {{"Canvas", Json::object()}}),
             button("speed", -300, "SpeedUpBtn", {{"speedButton_Txt", "@speed_txt.TextLabel"}, {"speed_btn_value", 7}}),
             button("guard_btn", 300, "extraPlayer",
                    {{"bodyguard_Button_Txt", "@guard_txt.TextLabel"}, {"bodyguard_btn_value", 7}, {"BodyGuard", "@guard"}}),
             object("speed_txt", {{"TextLabel", Json::object()}}),
             object("guard_txt", {{"TextLabel", Json::object()}}),
             {{"id", "guard"}, {"active", false}}});
    t.frames(1);
  }
  PlayerController& pc() { return component<PlayerController>(t, "player"); }
  float speed() { return component<game::JoystickPlayerController>(t, "player").moveSpeed; }
  std::string text(const char* id) { return component<engine::TextLabel>(t, id).text(); }
  // Goes through the UI and not straight to the component, so a button that is not interactable
  // refuses the tap and the outcome says so.
  UiSystem::TapOutcome tap(const char* id) { return t.world.ui().tapElement(t.byId(id)); }
  int price() { return engine::readField(component<game::SpeedUpBtn>(t, "speed"), "speed_btn_value").get<int>(); }
};

// The four prices are 100, 200, 400 and 800, together 1500, which leaves 99 of the 1599. Each
// purchase adds 0.5 to the speed, 2 in all.
TEST(WorldSpeedUp, FourPurchasesCostFifteenHundredAndAddTwo) {
  PurchaseWorld w(1599);
  EXPECT_EQ(w.text("speed_txt"), "$100");
  const char* labels[] = {"$200", "$400", "$800", "$1600"};
  int balance = 1599;
  for (int i = 0; i < 4; ++i) {
    int cost = 100 << i;
    ASSERT_EQ(w.tap("speed"), UiSystem::TapOutcome::Tapped);
    balance -= cost;
    EXPECT_EQ(w.pc().CurrentdollerValue, balance);
    // The price doubles within the tap; the label needs the next frame to show it.
    EXPECT_EQ(w.price(), cost * 2);
    w.t.frames(1);
    EXPECT_EQ(w.text("speed_txt"), labels[i]);
  }
  EXPECT_FLOAT_EQ(w.speed(), kStartSpeed + 2);
  // 99 left against a price of 1600: nothing changes.
  w.tap("speed");
  w.t.frames(1);
  EXPECT_EQ(w.pc().CurrentdollerValue, 99);
  EXPECT_FLOAT_EQ(w.speed(), kStartSpeed + 2);
  EXPECT_EQ(w.text("speed_txt"), "$1600");
  // Nothing of it reached the store: the money label still shows the saved balance.
  EXPECT_EQ(w.t.services.store.getInt("Money"), 1599);
  EXPECT_EQ(w.text("hud"), "1599");
}

TEST(WorldSpeedUp, TooLittleMoneyBuysNothing) {
  PurchaseWorld w(99);
  w.tap("speed");
  w.t.frames(1);
  EXPECT_EQ(w.pc().CurrentdollerValue, 99);
  EXPECT_FLOAT_EQ(w.speed(), kStartSpeed);
  EXPECT_EQ(w.text("speed_txt"), "$100");
}

TEST(WorldSpeedUp, PriceStopsBeforeLeavingThirtyTwoBitsAndTheButtonReadsMax) {
  PurchaseWorld w(0);
  constexpr int kMax = std::numeric_limits<int>::max();
  int bought = 0;
  int lastBalance = 0;
  for (int i = 0; i < 30; ++i) {
    // The balance is refilled before each tap, so the price is the one thing that can end the
    // loop. It also means the refused tap finds a full balance, which the check after the loop
    // relies on.
    w.pc().CurrentdollerValue = kMax;
    if (w.tap("speed") != UiSystem::TapOutcome::Tapped) break;
    ASSERT_LT(w.pc().CurrentdollerValue, kMax) << "a delivered tap with the balance at its top buys";
    lastBalance = w.pc().CurrentdollerValue;
    ++bought;
    w.t.frames(1);
    // After 24 purchases the price has doubled 24 times, and 1677721600 still fits below
    // 2147483647. One more doubling would give 3355443200, so the 25th purchase is the last.
    if (bought == 24) {
      EXPECT_EQ(w.text("speed_txt"), "$1677721600") << "100 times 2 to the 24th, still for sale";
    }
  }
  // Prices 100 up to 100 * 2^24; doubling that would pass 2^31 - 1.
  EXPECT_EQ(bought, 25);
  EXPECT_EQ(lastBalance, kMax - 1677721600);
  EXPECT_EQ(w.pc().CurrentdollerValue, kMax) << "the refused tap took nothing";
  // 25 purchases at 0.5 each.
  EXPECT_FLOAT_EQ(w.speed(), kStartSpeed + 12.5f);
  EXPECT_EQ(w.text("speed_txt"), "Max");
  EXPECT_TRUE(component<game::SpeedUpBtn>(w.t, "speed").soldOut());
  EXPECT_EQ(w.tap("speed"), UiSystem::TapOutcome::NotInteractable);
  w.t.frames(1);
  EXPECT_EQ(w.text("speed_txt"), "Max");
}

// Starts one short of the price, so the first tap goes through without buying. The balance is then
// set by hand to exactly 300, which must be enough.
TEST(WorldBodyguard, BoughtOnceForThreeHundredAndShown) {
  PurchaseWorld w(299);
  EXPECT_EQ(engine::readField(component<game::extraPlayer>(w.t, "guard_btn"), "bodyguard_btn_value"), 300)
      << "the scene's price is replaced";
  EXPECT_EQ(w.text("guard_txt"), "$300");
  w.tap("guard_btn");
  w.t.frames(1);
  EXPECT_EQ(w.pc().CurrentdollerValue, 299);
  EXPECT_FALSE(w.t.byId("guard").activeSelf());
  EXPECT_EQ(w.text("guard_txt"), "$300");

  w.pc().CurrentdollerValue = 300;
  ASSERT_EQ(w.tap("guard_btn"), UiSystem::TapOutcome::Tapped);
  EXPECT_EQ(w.pc().CurrentdollerValue, 0);
  EXPECT_TRUE(w.t.byId("guard").activeSelf());
  EXPECT_EQ(w.text("guard_txt"), "Max") << "at once, not at the next frame";
  EXPECT_FALSE(component<engine::Button>(w.t, "guard_btn").interactable);

  // With 1000 in hand the price cannot be the reason for the refusal; the button itself is off.
  w.pc().CurrentdollerValue = 1000;
  EXPECT_EQ(w.tap("guard_btn"), UiSystem::TapOutcome::NotInteractable);
  w.t.frames(1);
  EXPECT_EQ(w.pc().CurrentdollerValue, 1000);
  EXPECT_EQ(w.text("guard_txt"), "Max");
  // The store still has the amount saved at the start, although the live balance was changed
  // several times.
  EXPECT_EQ(w.t.services.store.getInt("Money"), 299);
  EXPECT_EQ(w.text("hud"), "299");
}

}  // namespace
