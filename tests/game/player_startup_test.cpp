// Start-up of the player controller and its per-frame upkeep of the display and the zones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/services/random.h"
#include "player_fixture.h"

using namespace player_test;
using engine::Vec3;

namespace {

constexpr int kPrices[] = {100, 200, 400, 800, 1000, 1600, 3200, 5000, 5000, 6000, 7000, 8000};

std::string zone(int n) { return "Zone" + std::to_string(n); }

float headingTo(Vec3 from, Vec3 to) {
  return engine::wrapDegrees(std::atan2(to.x - from.x, to.z - from.z) * engine::kRadToDeg);
}

TEST(PlayerStartup, FirstLaunchWithAnEmptyStore) {
  PlayerFixture f;
  f.frames(1);
  game::PlayerController& pc = f.pc();

  EXPECT_EQ(pc.CurrentdollerValue, 0);
  EXPECT_EQ(pc.InstrumentValue, 0);
  EXPECT_EQ(pc.DeractionValu, 0);
  EXPECT_EQ(pc.setAnimationIndex, 0);
  for (int n = 2; n <= 13; ++n) {
    SCOPED_TRACE(zone(n));
    const int price = kPrices[n - 2];
    EXPECT_EQ(engine::readField(pc, zone(n) + "Amount"), price);
    EXPECT_EQ(engine::readField(pc, "LockedZ" + std::to_string(n)), 0);
    EXPECT_EQ(f.text(zone(n) + "AmountText"), std::to_string(price) + "$");
    EXPECT_FALSE(f.obj(zone(n) + "Area").activeSelf());
    EXPECT_TRUE(f.obj(zone(n) + "Border").alive());
  }
  for (const char* hidden : {"OptionPanel", "OptionPanel2", "UpgradePanel", "TaskPanel", "TaskWalletDone",
                             "TaskWatchDone", "TaskMobileDone"})
    EXPECT_FALSE(f.obj(hidden).activeSelf()) << hidden;
  EXPECT_EQ(f.text("WalletTargetText"), "Collect  0");
  EXPECT_EQ(f.text("MobileTargetText"), "Collect  0");
  EXPECT_EQ(f.text("WatchTargerText"), "Collect  0");
  EXPECT_EQ(f.text("DollerText"), "0");
  EXPECT_EQ(f.text("InstrumentText"), "0");
  EXPECT_EQ(f.text("WalletTargetText1"), "/ " + std::to_string(pc.WalletTarget_Value) + " Wallets");
  EXPECT_EQ(f.text("MobileTargetText1"), "/ " + std::to_string(pc.MobileTarget_Value) + " Mobiles");
  EXPECT_EQ(f.text("WatchTargerText1"), "/ " + std::to_string(pc.WatchTarget_Value) + " Watchs");
  ASSERT_FALSE(f.t.services.events.records().empty());
  EXPECT_EQ(f.events().front(), R"({"init":true,"service":"analytics"})");

  // The arrow turns toward the zone 2 pad.
  f.seconds(1);
  Vec3 arrow = f.obj("DirectionArrow").position();
  EXPECT_NEAR(f.obj("DirectionArrow").eulerAngles().y, headingTo(arrow, padPosition(2)), 0.5);
}

// The production loop draws its batch limit in its first step, during the start-up, before
// the targets are drawn (mobile, watch, wallet); every target stays in its range.
TEST(PlayerStartup, TargetsAreDrawnInOrderAndStayInRange) {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    PlayerFixture f({}, seed);
    f.frames(1);
    engine::Random expected(seed);
    expected.range(3, 8);
    const int mobile = expected.range(20, 120);
    const int watch = expected.range(40, 150);
    const int wallet = expected.range(40, 80);
    game::PlayerController& pc = f.pc();
    EXPECT_EQ(pc.MobileTarget_Value, mobile);
    EXPECT_EQ(pc.WatchTarget_Value, watch);
    EXPECT_EQ(pc.WalletTarget_Value, wallet);
    EXPECT_TRUE(mobile >= 20 && mobile < 120 && watch >= 40 && watch < 150 && wallet >= 40 && wallet < 80);
  }
}

TEST(PlayerStartup, LoadsSavedProgressAndAZoneKeyOtherThanOneIsNotBought) {
  PlayerFixture f({{"Money", 350}, {"Inst", 4}, {"LockedZone3", 1}, {"LockedZone5", 2}, {"Deraction", 2}});
  f.frames(2);
  game::PlayerController& pc = f.pc();
  EXPECT_EQ(pc.CurrentdollerValue, 350);
  EXPECT_EQ(pc.InstrumentValue, 4);
  EXPECT_EQ(f.text("DollerText"), "350");
  EXPECT_EQ(f.text("InstrumentText"), "4");
  EXPECT_EQ(pc.LockedZ3, 1);
  EXPECT_EQ(pc.LockedZ5, 2);
  EXPECT_TRUE(f.obj("Zone3Area").activeSelf());
  EXPECT_FALSE(f.obj("Zone3Border").alive());
  EXPECT_FALSE(f.obj("Zone5Area").activeSelf());
  EXPECT_TRUE(f.obj("Zone5Border").alive());
  EXPECT_EQ(pc.DeractionValu, 2);
  // A partly paid zone is not saved: every amount is back at its price.
  EXPECT_EQ(pc.Zone3Amount, 200);
}

// The fifteen routines take their first step inside the start-up, before the lock flags and
// the arrow's target are loaded: a scene-set payment flag pays once into an already bought
// zone, and the arrow pulses once although zones 2 to 4 are bought and it is no longer needed.
TEST(PlayerStartup, RoutinesTakeTheirFirstStepBeforeTheSavedFlagsAreLoaded) {
  PlayerFixture f({{"Money", 50}, {"LockedZone2", 1}, {"LockedZone3", 1}, {"LockedZone4", 1}, {"Deraction", 3}}, 1,
                  [](Json& s) { s["objects"][0]["components"]["PlayerController"]["isZone2"] = true; });
  f.frames(1);
  game::PlayerController& pc = f.pc();
  EXPECT_EQ(pc.CurrentdollerValue, 40);
  EXPECT_EQ(pc.Zone2Amount, 90);
  EXPECT_EQ(f.store.writesOf("Money"), std::vector<int>{40});
  EXPECT_FALSE(pc.isZone2);  // the upkeep clears it for the bought zone
  EXPECT_EQ(pc.DeractionValu, 3);

  f.runBefore(0.5);  // the first pulse swells for 0.5 s
  EXPECT_NEAR(f.obj("DirectionArrow").localScale().x, 1.4f, 1e-4);
  f.runBefore(1.0);
  EXPECT_TRUE(f.obj("DirectionArrow").alive());
  f.runThrough(1.0);
  EXPECT_FALSE(f.obj("DirectionArrow").alive());  // the routine's second step
  EXPECT_EQ(pc.CurrentdollerValue, 40);
}

// Bought zones are applied on every frame: border gone, area shown, the camera anchor under
// the highest bought area, and the arrow's target from the highest of zones 2 to 4, stored
// once when it changes.
TEST(PlayerUpkeep, BoughtZonesAreAppliedEveryFrame) {
  struct Case {
    std::vector<int> bought;
    int savedDeraction;
    int deraction;
    std::vector<int> deractionWrites;
    float cameraX;
  };
  const Case cases[] = {
      {{}, 0, 0, {}, 0},
      {{2}, 0, 1, {1}, areaPosition(2).x},
      {{3}, 0, 2, {2}, areaPosition(3).x},
      {{2, 3, 4}, 0, 3, {3}, areaPosition(4).x},
      {{2, 7}, 1, 1, {}, areaPosition(7).x},
      {{6}, 0, 0, {}, areaPosition(6).x},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bought));
    std::map<std::string, int, std::less<>> saved;
    for (int n : c.bought) saved["LockedZone" + std::to_string(n)] = 1;
    if (c.savedDeraction) saved["Deraction"] = c.savedDeraction;
    PlayerFixture f(saved);
    f.frames(10);
    game::PlayerController& pc = f.pc();
    for (int n = 2; n <= 13; ++n) {
      bool isBought = std::find(c.bought.begin(), c.bought.end(), n) != c.bought.end();
      EXPECT_EQ(f.obj(zone(n) + "Area").activeSelf(), isBought) << n;
      EXPECT_EQ(f.obj(zone(n) + "Border").alive(), !isBought) << n;
    }
    EXPECT_EQ(pc.DeractionValu, c.deraction);
    EXPECT_EQ(f.store.writesOf("Deraction"), c.deractionWrites);
    EXPECT_EQ(f.obj("CameraPosition").position(), (Vec3{c.cameraX, 0, c.bought.empty() ? 0 : 30.0f}));
  }
}

TEST(PlayerUpkeep, ArrowFollowsTheNextPadWithOneRunningTurnAndPulses) {
  PlayerFixture f({{"LockedZone2", 1}}, 1, [](Json& s) {
    for (auto& o : s["objects"])
      if (o["id"] == "DirectionArrow") o["scale"] = 0.5;
  });
  f.frames(1);
  const Vec3 arrow = f.obj("DirectionArrow").position();
  const float target = headingTo(arrow, padPosition(3));
  f.frames(1);
  const float early = f.obj("DirectionArrow").eulerAngles().y;
  EXPECT_GT(early, 1);
  EXPECT_LT(early, target - 5);  // it lags behind the pad
  f.runBefore(0.5);
  EXPECT_NEAR(f.obj("DirectionArrow").localScale().x, 1.4f, 1e-4);
  f.runBefore(1.0);
  EXPECT_NEAR(f.obj("DirectionArrow").localScale().x, 1.0f, 1e-4);
  EXPECT_NEAR(f.obj("DirectionArrow").eulerAngles().y, target, 0.5);
  // Only the pulse runs as a tween; the turn adds none per frame.
  EXPECT_LE(f.t.world.tweens().active(), 1u);
  // Settled and still, it stays; turned away by something else, or with its pad moved, it
  // turns again.
  f.runBefore(2.0);
  f.obj("DirectionArrow").setEulerAngles({0, target - 90, 0});
  f.frames(1);
  EXPECT_GT(f.obj("DirectionArrow").eulerAngles().y, target - 89);
  f.runBefore(3.0);
  EXPECT_NEAR(f.obj("DirectionArrow").eulerAngles().y, target, 0.5);
  f.obj("Zone3UnlockAreaPos").setPosition(arrow + Vec3{-10, 0, 0});
  f.runBefore(4.0);
  EXPECT_NEAR(f.obj("DirectionArrow").eulerAngles().y, 270, 0.5);
}

TEST(PlayerUpkeep, TaskCountersAreCappedAfterTheirLabelsAreWritten) {
  PlayerFixture f;
  f.frames(1);
  game::PlayerController& pc = f.pc();
  const int wallet = pc.WalletTarget_Value;
  pc.WalletCollectValue = wallet + 3;
  pc.MobileCollectValue = pc.MobileTarget_Value;
  pc.WatchCollectValue = pc.WatchTarget_Value - 1;
  f.frames(1);
  EXPECT_EQ(f.text("WalletTargetText"), "Collect  " + std::to_string(wallet + 3));
  EXPECT_EQ(pc.WalletCollectValue, wallet);
  EXPECT_TRUE(f.obj("TaskWalletDone").activeSelf());
  EXPECT_TRUE(f.obj("TaskMobileDone").activeSelf());
  EXPECT_FALSE(f.obj("TaskWatchDone").activeSelf());
  f.frames(1);
  EXPECT_EQ(f.text("WalletTargetText"), "Collect  " + std::to_string(wallet));
}

// The money label shows the stored balance, so a deduction that is not written through shows
// only with the next write.
TEST(PlayerUpkeep, LabelsShowStoredValuesAndAmountsOwed) {
  PlayerFixture f({{"Money", 500}});
  f.frames(1);
  game::PlayerController& pc = f.pc();
  pc.CurrentdollerValue -= 120;
  pc.Zone4Amount = 0;
  pc.Zone9Amount = 4300;
  f.frames(1);
  EXPECT_EQ(f.text("DollerText"), "500");
  EXPECT_EQ(f.text("Zone4AmountText"), "0$");
  EXPECT_EQ(f.text("Zone9AmountText"), "4300$");
  // A label rewritten by something else gets the upkeep's text back on the next frame, even
  // though the number it shows has not changed.
  f.obj("Zone9AmountText").getComponent<engine::RichTextLabel>()->setText("stale");
  f.obj("DollerText").getComponent<engine::TextLabel>()->setText("");
  pc.Zone4Amount = 25;
  f.frames(1);
  EXPECT_EQ(f.text("Zone9AmountText"), "4300$");
  EXPECT_EQ(f.text("DollerText"), "500");
  EXPECT_EQ(f.text("Zone4AmountText"), "25$");
}

}  // namespace
