// Paying into zones on their pads and buying them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_fixture.h"

using namespace player_test;
using engine::ObjectRef;
using engine::Vec3;

namespace {

std::string zone(int n) { return "Zone" + std::to_string(n); }

int count(const std::vector<std::string>& events, const std::string& needle) {
  int n = 0;
  for (const std::string& e : events) n += e.find(needle) != std::string::npos ? 1 : 0;
  return n;
}

// Runs frame by frame until the zone's flag is set; false if that takes longer than `limit` s.
bool runUntilBought(PlayerFixture& f, int zoneNumber, double limit) {
  const std::string flag = "LockedZ" + std::to_string(zoneNumber);
  const double end = f.now() + limit;
  while (f.now() < end) {
    f.frames(1);
    if (engine::readField(f.pc(), flag) == 1) return true;
  }
  return false;
}

void expectScale(ObjectRef o, Vec3 s) {
  const Vec3 v = o.localScale();
  EXPECT_NEAR(v.x, s.x, 1e-4);
  EXPECT_NEAR(v.y, s.y, 1e-4);
  EXPECT_NEAR(v.z, s.z, 1e-4);
}

TEST(PlayerZones, Zone2IsPaidInTenStepsAndBought) {
  PlayerFixture f({{"Money", 100}});
  f.standOnPad(2);
  ASSERT_TRUE(runUntilBought(f, 2, 2.0));
  game::PlayerController& pc = f.pc();
  EXPECT_EQ(f.store.writesOf("Money"), (std::vector<int>{90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 0}));
  EXPECT_EQ(pc.CurrentdollerValue, 0);
  EXPECT_EQ(pc.Zone2Amount, 0);
  EXPECT_EQ(pc.LevelNumber, 2);
  EXPECT_FALSE(f.obj("Zone2Pad").alive());
  EXPECT_EQ(f.store.getInt("LockedZone2"), 1);
  EXPECT_TRUE(f.obj("Cam3").activeSelf());
  // The same frame's upkeep applies the purchase.
  EXPECT_FALSE(f.obj("Zone2Border").alive());
  EXPECT_TRUE(f.obj("Zone2Area").activeSelf());
  EXPECT_EQ(pc.DeractionValu, 1);
  EXPECT_EQ(f.store.writesOf("Deraction"), std::vector<int>{1});

  f.frames(14);  // 0.25 s from the purchase
  expectScale(f.obj("Zone2Area"), {26.727f, 11.8983f, 23.50892f});
  f.frames(15);
  expectScale(f.obj("Zone2Area"), {24.727f, 9.8983f, 21.50892f});
  f.seconds(3);
  EXPECT_FALSE(f.obj("Cam3").activeSelf());
  EXPECT_EQ(f.store.writesOf("Deraction"), std::vector<int>{1});
  EXPECT_EQ(f.events(), (std::vector<std::string>{
                            R"({"init":true,"service":"analytics"})",
                            R"({"name":"af_level","params":{"af_level":"2"},"service":"attribution"})",
                            R"({"name":"zone_2","service":"analytics","status":"Complete"})",
                            R"({"name":"zone_3","service":"analytics","status":"Start"})",
                        }));
}

// The go-ahead needs 5 or more, the stop comes below one step, and a short last step is
// paid in full: the negative balance is stored, then 0.
TEST(PlayerZones, Zone9WithSmallBalances) {
  struct Case {
    int balance;
    int owed;
    std::vector<int> moneyWrites;
  };
  const Case cases[] = {
      {4, 5000, {}},
      {5, 4900, {-95, 0}},
      {150, 4800, {50, -50, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    PlayerFixture f({{"Money", c.balance}});
    f.standOnPad(9);
    f.seconds(1.5);
    game::PlayerController& pc = f.pc();
    EXPECT_EQ(pc.Zone9Amount, c.owed);
    EXPECT_EQ(pc.CurrentdollerValue, c.balance == 4 ? 4 : 0);
    EXPECT_EQ(f.store.writesOf("Money"), c.moneyWrites);
    EXPECT_EQ(f.store.getInt("Money"), c.balance == 4 ? 4 : 0);
    EXPECT_FALSE(pc.isZone9);
    EXPECT_EQ(f.text("Zone9AmountText"), std::to_string(c.owed) + "$");
  }
}

TEST(PlayerZones, LeavingMidPaymentStopsAndARelaunchAsksTheFullPriceAgain) {
  PlayerFixture f({{"Money", 100}});
  f.standOnPad(2);
  f.frames(1);
  while (f.pc().Zone2Amount > 70) f.frames(1);
  f.walkAway();
  f.seconds(1);
  game::PlayerController& pc = f.pc();
  EXPECT_EQ(pc.Zone2Amount, 70);
  EXPECT_EQ(pc.CurrentdollerValue, 70);
  EXPECT_FALSE(pc.isZone2);
  EXPECT_EQ(f.text("Zone2AmountText"), "70$");
  EXPECT_EQ(pc.LockedZ2, 0);

  PlayerFixture relaunched(f.store.all());
  relaunched.frames(1);
  EXPECT_EQ(relaunched.pc().Zone2Amount, 100);
  EXPECT_EQ(relaunched.pc().CurrentdollerValue, 70);
  EXPECT_EQ(relaunched.text("Zone2AmountText"), "100$");
}

// With nothing owed, stepping on the pad buys the zone: the events name the zone, the area
// grows and settles with the zone's own targets and times, and zone 13 starts no next zone.
TEST(PlayerZones, PurchaseSendsItsEventsAndGrowsTheArea) {
  struct Case {
    int zone;
    int growthFrames;  // frames of 1/60 s in each of the two tweens
    bool startsNext;
  };
  const Case cases[] = {{3, 18, true}, {7, 12, true}, {12, 12, true}, {13, 12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    PlayerFixture f;
    f.frames(1);
    ASSERT_EQ(engine::writeField(f.pc(), zone(c.zone) + "Amount", 0), "");
    f.standOnPad(c.zone);
    ASSERT_TRUE(runUntilBought(f, c.zone, 0.5));
    const std::string n = std::to_string(c.zone);
    const std::string next = std::to_string(c.zone + 1);
    std::vector<std::string> events = f.events();
    EXPECT_EQ(count(events, R"("params":{"af_level":")" + n + "\"}"), 1);
    EXPECT_EQ(count(events, R"("name":"zone_)" + n + R"(","service":"analytics","status":"Complete")"), 1);
    EXPECT_EQ(count(events, R"("status":"Start")"), c.startsNext ? 1 : 0);
    EXPECT_EQ(count(events, R"("name":"zone_)" + next + R"(","service":"analytics","status":"Start")"),
              c.startsNext ? 1 : 0);
    EXPECT_EQ(f.store.getInt("LockedZone" + n), 1);
    EXPECT_EQ(f.pc().LevelNumber, c.zone);
    f.frames(c.growthFrames - 1);
    expectScale(f.obj(zone(c.zone) + "Area"), {1.2f, 1.2f, 1.2f});
    f.frames(c.growthFrames);
    expectScale(f.obj(zone(c.zone) + "Area"), {1, 1, 1});
  }
}

// The pad is destroyed inside the report that buys the zone, so a frame holding two physics
// steps on the pad still buys it once.
TEST(PlayerZones, AFrameWithTwoPhysicsStepsBuysTheZoneOnce) {
  PlayerFixture f;
  f.standOnPad(5);
  f.frames(4);  // the contact has begun and persists
  ASSERT_EQ(f.pc().LockedZ5, 0);
  f.pc().Zone5Amount = 0;
  f.t.world.frame(0.04f);
  EXPECT_EQ(f.pc().LockedZ5, 1);
  f.frames(5);
  std::vector<std::string> events = f.events();
  EXPECT_EQ(count(events, "af_level"), 1);
  EXPECT_EQ(count(events, "Complete"), 1);
  EXPECT_EQ(count(events, "Start"), 1);
  EXPECT_EQ(f.store.writesOf("LockedZone5"), std::vector<int>{1});
}

TEST(PlayerZones, BuyingZone4RemovesTheArrowAtItsNextPulse) {
  PlayerFixture f({{"LockedZone2", 1}, {"LockedZone3", 1}});
  f.frames(1);
  f.pc().Zone4Amount = 0;
  f.standOnPad(4);
  ASSERT_TRUE(runUntilBought(f, 4, 0.5));
  EXPECT_EQ(f.pc().DeractionValu, 3);
  EXPECT_EQ(f.store.getInt("Deraction"), 3);
  ObjectRef arrow = f.obj("DirectionArrow");
  EXPECT_TRUE(arrow.alive());
  const engine::Vec3 heading = arrow.eulerAngles();
  f.frames(5);
  EXPECT_EQ(arrow.eulerAngles(), heading);  // no longer aimed
  f.seconds(1);
  EXPECT_FALSE(arrow.alive());
}

TEST(PlayerZones, TwoPurchasesWithinThreeSecondsHideTheViewThreeSecondsAfterTheFirst) {
  PlayerFixture f;
  f.frames(1);
  f.pc().Zone6Amount = 0;
  f.pc().Zone7Amount = 0;
  f.standOnPad(6);
  ASSERT_TRUE(runUntilBought(f, 6, 0.5));
  const double first = f.now();
  f.seconds(1);
  f.standOnPad(7);
  ASSERT_TRUE(runUntilBought(f, 7, 0.5));
  f.runBefore(first + 2.9);
  EXPECT_TRUE(f.obj("Cam3").activeSelf());
  f.runThrough(first + 3.05);
  EXPECT_FALSE(f.obj("Cam3").activeSelf());
}

}  // namespace
