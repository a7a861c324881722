/*
 * Runs an unlock pad in a small scene and checks how it takes money from the player standing on
 * it. While the contact lasts, the pad moves 10 at a time from the player's balance to its own
 * debt; once nothing is owed it shows the area, and a contact after that pulses the area and
 * switches the trigger off. PadWorld builds the scene, and the tests step it by frames or seconds
 * and read the live components. The balance checked is the one in PlayerController, since the
 * stored "Money" stays as it was saved.
 */
#include <gtest/gtest.h>

#include "engine/physics_components.h"
#include "engine/ui/elements.h"
#include "game/world_fixture.h"
#include "player/PlayerController.h"
#include "world/UnlockAreaScripts.h"

using namespace world_fixture;
using engine::ObjectRef;
using game::PlayerController;
using game::UnlockAreaScripts;

namespace {

// The trigger box is 4 wide around the origin and so reaches x 2: x 1 is inside it, x 20 far
// outside.
constexpr Vec3 kOnPad{1, 0, 0};
constexpr Vec3 kAway{20, 0, 0};

// A pad at the origin owing `amount`, its hidden area, a money template, and the player with
// `balance` saved under "Money", standing on the pad or away from it.
struct PadWorld {
  TestWorld t;
  // The balance is stored before the scene loads, so that it is there when the player's components
  // first look for it. The "@" values refer to other objects of the scene by id, with a component
  // name after the dot where one is needed, so an id changed here has to change in both places.
  // The area is not marked inactive: tests that find it hidden while money is owed are seeing the
  // pad's own work.
  PadWorld(int amount, int balance, bool onPad = true) {
    t.services.store.setInt("Money", balance);
    load(t,
         {playerObject("player", onPad ? kOnPad : kAway, true, {{"DollerText", "@hud.TextLabel"}}),
          object("hud", {{"TextLabel", Json::object()}}),
          object("pad", {{"Collider", {{"isTrigger", true}, {"size", vec({4, 2, 4})}}},
                         {"UnlockAreaScripts",
                          {{"UnlockAmmountValue", amount},
                           {"UnlockArea", "@area"},
                           {"DollerPrefab", "@money"},
                           {"player", "@player"},
                           {"AmmountText", "@pad_label.RichTextLabel"}}}}),
          object("pad_label", {{"RichTextLabel", Json::object()}}),
          {{"id", "area"}, {"position", vec({0, 0, 10})}}},
         {object("money")});
  }
  UnlockAreaScripts& pad() { return component<UnlockAreaScripts>(t, "pad"); }
  PlayerController& pc() { return component<PlayerController>(t, "player"); }
  engine::Collider& trigger() { return component<engine::Collider>(t, "pad"); }
  ObjectRef area() { return t.byId("area"); }
  std::string label() { return component<engine::RichTextLabel>(t, "pad_label").text(); }
  int balance() { return pc().CurrentdollerValue; }
  // Keeps y at 1, where the capsule stands on the ground, whatever height the target has.
  void movePlayer(Vec3 to) { t.byId("player").setPosition({to.x, 1, to.z}); }
  // Finds the copies by the template's name. The template itself is not in the world's object
  // list, so an empty result means that no copy is alive.
  std::vector<ObjectRef> moneyCopies() {
    std::vector<ObjectRef> out;
    for (ObjectRef o : t.world.objects())
      if (o.name() == "money") out.push_back(o);
    return out;
  }
};

TEST(WorldPad, PaysFiftyInFiveStepsThenShowsTheAreaAndPulsesOnce) {
  PadWorld w(50, 100);
  std::vector<double> stepTimes;
  std::vector<ObjectRef> copies;
  int amount = 50;
  // The limit of 120 frames ends the loop if payments stop coming; the count of five is then
  // asserted below.
  for (int i = 0; i < 120 && stepTimes.size() < 5; ++i) {
    double now = w.t.world.time();
    w.t.frames(1);
    EXPECT_FALSE(w.area().activeSelf()) << "area shown while owing, frame at " << now;
    // Most frames fall in the wait between two payments and change nothing.
    if (w.pad().UnlockAmmountValue == amount) continue;
    // One step: 10 from each side and one money object, leaping from 3 above the player.
    amount -= 10;
    EXPECT_EQ(w.pad().UnlockAmmountValue, amount);
    EXPECT_EQ(w.balance(), 50 + amount);
    stepTimes.push_back(now);
    for (ObjectRef c : w.moneyCopies())
      if (std::find(copies.begin(), copies.end(), c) == copies.end()) {
        copies.push_back(c);
        EXPECT_NEAR(c.position().x, kOnPad.x, 0.1) << "one frame into the jump";
        // The player stands at y 1 and the jump starts 3 above; the tolerance covers the one frame
        // already moved.
        EXPECT_NEAR(c.position().y, 4.0, 0.3);
      }
    EXPECT_EQ(copies.size(), stepTimes.size());
    // Paying never writes "Money": the heads-up label keeps showing the saved balance.
    EXPECT_EQ(w.t.services.store.getInt("Money"), 100);
    EXPECT_EQ(component<engine::TextLabel>(w.t, "hud").text(), "100");
  }
  ASSERT_EQ(stepTimes.size(), 5u);
  for (std::size_t i = 1; i < stepTimes.size(); ++i) {
    // The wait is 0.11 s but can end only on a frame, so a step may come up to one frame late,
    // never early.
    EXPECT_GE(stepTimes[i] - stepTimes[i - 1], 0.11 - 1e-6);
    EXPECT_LE(stepTimes[i] - stepTimes[i - 1], 0.11 + kFrame + 1e-6);
  }
  // The debt is already 0 here, while the label still shows the 10 owed before the last payment.
  EXPECT_EQ(w.label(), "10$") << "the label follows on the next frame";
  EXPECT_TRUE(w.trigger().enabled());

  w.t.frames(1);
  EXPECT_TRUE(w.area().activeSelf());
  EXPECT_EQ(w.label(), "0$");

  // The pulse: up to 1.2 and back to 1 over 0.3 s each, then no more contacts.
  float peak = 0;
  // The largest scale is gathered frame by frame, because by the end of the loop the area is back
  // at 1 and the pulse would leave no trace.
  for (int i = 0; i < 60; ++i) {
    w.t.frames(1);
    peak = std::max(peak, w.area().localScale().x);
  }
  EXPECT_NEAR(peak, 1.2f, 1e-4);
  EXPECT_NEAR(w.area().localScale().x, 1.0f, 1e-4);
  EXPECT_FALSE(w.trigger().enabled());
  EXPECT_FALSE(w.pad().isTigger);
  EXPECT_EQ(w.balance(), 50);
  EXPECT_EQ(w.t.services.store.getInt("Money"), 100);
  EXPECT_TRUE(w.moneyCopies().empty()) << "each copy is destroyed 0.3 s after it is made";
}

struct BalanceCase {
  int amount;
  int balance;
  int endBalance;
  int endAmount;
  const char* endLabel;
  bool areaShown;
};

// Each row stays on the pad until payments have ended one way or the other. A step needs a balance
// of at least 10 but does not look at how much is still owed: from 25 the debt goes to 15, 5 and
// -5, and the balance from 100 to 70. With 15 against 50 a single step leaves 5 and 40.
TEST(WorldPad, BalanceThresholdsAndAmountsBelowZero) {
  const BalanceCase cases[] = {
      {50, 9, 9, 50, "50$", false},    // below 10: nothing paid
      {50, 15, 5, 40, "40$", false},   // one step leaves 5: stops for good
      {50, 20, 0, 30, "30$", false},   // one step leaves 10 and stops; the next contact pays the last 10
      {50, 10, 0, 40, "40$", false},   // exactly 10 is enough for one step
      {25, 100, 70, -5, "-5$", true},  // 25, 15, 5, -5: paid past zero and revealed
  };
  for (const BalanceCase& c : cases) {
    SCOPED_TRACE("amount " + std::to_string(c.amount) + ", balance " + std::to_string(c.balance));
    PadWorld w(c.amount, c.balance);
    w.t.seconds(2);
    EXPECT_EQ(w.balance(), c.endBalance);
    EXPECT_EQ(w.pad().UnlockAmmountValue, c.endAmount);
    EXPECT_EQ(w.label(), c.endLabel);
    EXPECT_EQ(w.area().activeSelf(), c.areaShown);
    // The player has not left the pad, so a revealed area also gets its contact and the trigger
    // goes off with it.
    EXPECT_EQ(w.trigger().enabled(), !c.areaShown);
  }
}

TEST(WorldPad, LeavingStopsPaymentsAtOnce) {
  PadWorld w(50, 100);
  // Stops after two payments, 50 to 40 to 30, which puts the balance at 80.
  for (int i = 0; i < 120 && w.pad().UnlockAmmountValue > 30; ++i) w.t.frames(1);
  ASSERT_EQ(w.pad().UnlockAmmountValue, 30);
  w.movePlayer(kAway);
  w.t.seconds(1);
  EXPECT_EQ(w.pad().UnlockAmmountValue, 30);
  EXPECT_EQ(w.balance(), 80);
  EXPECT_EQ(w.label(), "30$");
  EXPECT_FALSE(w.area().activeSelf());
  EXPECT_FALSE(w.pad().isTigger);
}

// Showing the area and pulsing it are separate steps: the first follows from the debt alone, the
// second needs a contact. A debt of 10 is cleared by one payment, and the player is moved off
// straight after it, before the pad can see another contact.
TEST(WorldPad, PlayerLeavingBeforeTheNextContactGetsThePulseOnReturn) {
  PadWorld w(10, 100);
  for (int i = 0; i < 60 && w.pad().UnlockAmmountValue > 0; ++i) w.t.frames(1);
  ASSERT_EQ(w.pad().UnlockAmmountValue, 0);
  w.movePlayer(kAway);
  w.t.seconds(1);
  EXPECT_TRUE(w.area().activeSelf());
  EXPECT_FLOAT_EQ(w.area().localScale().x, 1.0f) << "no pulse without a contact";
  EXPECT_TRUE(w.trigger().enabled());

  w.movePlayer(kOnPad);
  // A tenth of a second lies within the 0.3 s rise, so the scale must already be above 1.
  w.t.seconds(0.1);
  EXPECT_GT(w.area().localScale().x, 1.0f);
  EXPECT_FALSE(w.trigger().enabled());
  w.t.seconds(1);
  EXPECT_NEAR(w.area().localScale().x, 1.0f, 1e-4);
  // One payment of 10 in total; the second visit costs nothing.
  EXPECT_EQ(w.balance(), 90);
}

TEST(WorldPad, SceneAmountZeroShowsAtOnceAndPulsesWithoutTakingMoney) {
  PadWorld w(0, 100, /*onPad=*/false);
  w.t.frames(1);
  EXPECT_TRUE(w.area().activeSelf());
  EXPECT_EQ(w.label(), "0$");
  // The area is already visible, so this contact brings just the pulse.
  w.movePlayer(kOnPad);
  float peak = 1;
  for (int i = 0; i < 60; ++i) {
    w.t.frames(1);
    peak = std::max(peak, w.area().localScale().x);
  }
  EXPECT_NEAR(peak, 1.2f, 1e-4);
  EXPECT_FALSE(w.trigger().enabled());
  EXPECT_EQ(w.balance(), 100);
  EXPECT_EQ(w.pad().UnlockAmmountValue, 0);
  EXPECT_TRUE(w.moneyCopies().empty());
}

TEST(WorldPad, NonPlayerContactPaysNothing) {
  PadWorld w(50, 100, /*onPad=*/false);
  ObjectRef crate = w.t.world.createObject("crate");
  // The crate has a body and a collider like the player, so the tag is what sets it apart for the
  // pad.
  crate.get()->setTag("instrument");
  crate.get()->addComponent<engine::Rigidbody>();
  crate.get()->addComponent<engine::Collider>();
  crate.setPosition({0, 0.5f, 0});
  w.t.seconds(1);
  EXPECT_EQ(w.pad().UnlockAmmountValue, 50);
  EXPECT_EQ(w.balance(), 100);
  EXPECT_TRUE(w.trigger().enabled());
}

// The player object is tagged and stands on the pad but has no PlayerController, and the pad's
// references are left unset. A whole second of frames still gives a single log line that names
// everything absent at once.
TEST(WorldPad, ReportsAMissingPlayerControllerAndTakesNothing) {
  TestWorld t;
  load(t, {playerObject("player", kOnPad, false),
           object("pad", {{"Collider", {{"isTrigger", true}, {"size", vec({4, 2, 4})}}},
                          {"UnlockAreaScripts", {{"UnlockAmmountValue", 30}}}})});
  t.seconds(1);
  EXPECT_EQ(component<UnlockAreaScripts>(t, "pad").UnlockAmmountValue, 30);
  ASSERT_EQ(t.services.log.lines().size(), 1u);
  EXPECT_EQ(t.services.log.lines()[0],
            "UnlockAreaScripts on \"pad\": missing a PlayerController in the scene, UnlockArea, DollerPrefab, "
            "player, AmmountText");
}

}  // namespace
