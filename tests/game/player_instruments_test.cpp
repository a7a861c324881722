// Instrument production after a prank and the sale of instruments in the selling area.
#include <gtest/gtest.h>

#include "engine/physics_components.h"

#include <climits>
#include <string>
#include <vector>

#include "engine/services/random.h"
#include "player_fixture.h"

using namespace player_test;
using engine::ObjectRef;
using engine::Vec3;

namespace {

constexpr Vec3 kSellsArea{-20, 0.9f, 0};

std::vector<std::string> instrumentNames(const PlayerFixture& f) {
  std::vector<std::string> out;
  for (ObjectRef o : f.t.world.findWithTag("instrument")) out.push_back(o.name());
  return out;
}

// A prank with nobody in contact still makes a batch where the anchor is. The loop draws a
// limit at every step and, while producing, a template index after it: replaying the same
// draws gives the batch's size and kinds, 3 to 7 instruments, one per frame.
TEST(PlayerInstruments, APrankMakesOneBatchOfThreeToSeven) {
  for (std::uint64_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(seed);
    PlayerFixture f({}, seed);
    f.frames(1);
    engine::Random replay(seed);
    // The start-up: the loop's first limit, then the mobile, watch and wallet targets.
    replay.range(3, 8);
    replay.range(20, 120);
    replay.range(40, 150);
    replay.range(40, 80);
    std::vector<std::string> expected;
    for (int count = 0;;) {
      const int limit = replay.range(3, 8);
      expected.push_back("inst" + std::to_string(replay.range(0, 3)));
      if (++count >= limit) break;
    }

    f.pc().SlapAnimation();
    for (std::size_t made = 1; made <= expected.size(); ++made) {
      f.frames(1);
      EXPECT_EQ(instrumentNames(f).size(), made);
    }
    EXPECT_FALSE(f.pc().isInstrumentCreate);
    EXPECT_EQ(f.pc().InstrumentCount, 0);
    f.frames(10);
    EXPECT_EQ(instrumentNames(f), expected);
    EXPECT_GE(expected.size(), 3u);
    EXPECT_LE(expected.size(), 7u);
    for (ObjectRef o : f.t.world.findWithTag("instrument")) {
      const Vec3 p = o.position();
      EXPECT_LT((Vec3{p.x, 0, p.z} - Vec3{30, 0, -30}).magnitude(), 2.0f);  // made at Ins_CreatePos
    }
  }
}

// Five instruments sell in five consecutive steps of the sale loop (0.03 s apart, so every
// other frame), and selling stops in the step that sells the last one. Replaying the draws
// (each frame the production loop's limit first, then a sale's price and then its template
// index) gives each sale's price and the template, 1 or 2, of the copy it shows.
TEST(PlayerInstruments, SellingFiveInstruments) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    PlayerFixture f({{"Money", 100}, {"Inst", 5}}, seed);
    engine::Random replay(seed);
    replay.range(3, 8);
    replay.range(20, 120);
    replay.range(40, 150);
    replay.range(40, 80);
    f.frames(1);
    f.moveTo(kSellsArea);
    int sold = 0;
    int money = 100;
    std::vector<std::uint64_t> saleFrames;
    for (int i = 0; i < 60 && sold < 5; ++i) {
      f.frames(1);
      replay.range(3, 8);
      if (f.pc().InstrumentValue == 5 - sold) continue;
      ++sold;
      saleFrames.push_back(f.t.world.frameCount());
      const int price = replay.range(20, 40);
      const int kind = replay.range(1, 3);
      money += price;
      EXPECT_EQ(f.pc().InstrumentValue, 5 - sold);
      EXPECT_EQ(f.pc().CurrentdollerValue, money);
      EXPECT_EQ(instrumentNames(f).back(), "inst" + std::to_string(kind));
      // The copy that shows the sale takes no contacts, so it cannot be collected again.
      for (engine::ObjectRef o : f.t.world.findWithTag("instrument"))
        EXPECT_FALSE(o.getComponent<engine::Collider>()->enabled());
    }
    ASSERT_EQ(sold, 5);
    for (std::size_t i = 1; i < saleFrames.size(); ++i) EXPECT_EQ(saleFrames[i] - saleFrames[i - 1], 2u);
    game::PlayerController& pc = f.pc();
    EXPECT_FALSE(pc.isSell);  // in the same step as the fifth sale
    EXPECT_GE(money, 200);
    EXPECT_LE(money, 295);
    EXPECT_EQ(f.store.writesOf("Inst"), (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(f.store.writesOf("Money").size(), 5u);
    EXPECT_EQ(f.store.getInt("Money"), money);
    f.seconds(1);
    EXPECT_EQ(pc.CurrentdollerValue, money);
    EXPECT_TRUE(instrumentNames(f).empty());  // each shown copy is gone 0.4 s after its sale
  }
}

// With nothing to sell the area sells nothing; an instrument picked up there sells at once.
TEST(PlayerInstruments, PickingUpAnInstrumentInTheSellingAreaSellsIt) {
  PlayerFixture f({{"Money", 10}}, 1, [](Json& s) {
    s["objects"].push_back(solidBall("loose", kSellsArea + Vec3{-3, 0, 0}, "instrument"));
  });
  f.frames(1);
  f.moveTo(kSellsArea);
  f.seconds(0.5);
  EXPECT_FALSE(f.pc().isSell);
  EXPECT_EQ(f.pc().CurrentdollerValue, 10);
  f.obj("loose").setPosition(kSellsArea + Vec3{-0.6f, 0, 0});
  f.seconds(0.3);
  EXPECT_EQ(f.pc().InstrumentValue, 0);
  EXPECT_EQ(f.store.writesOf("Inst"), (std::vector<int>{1, 0}));
  EXPECT_GE(f.pc().CurrentdollerValue, 30);
}

TEST(PlayerInstruments, ASaleNearTheLargestBalanceSaturates) {
  PlayerFixture f({{"Money", INT_MAX - 10}, {"Inst", 1}});
  f.frames(1);
  f.moveTo(kSellsArea);
  f.seconds(0.5);
  EXPECT_EQ(f.pc().CurrentdollerValue, INT_MAX);
  EXPECT_EQ(f.store.getInt("Money"), INT_MAX);
}

// Too few templates for what a loop must show: the count and the balance still change and
// the log names the controller and the field, once.
TEST(PlayerInstruments, TooFewTemplatesAreReportedOnce) {
  PlayerFixture f({{"Inst", 2}}, 1, [](Json& s) {
    s["objects"][0]["components"]["PlayerController"]["Instrument"] = Json::array({"@inst0"});
  });
  f.frames(1);
  f.moveTo(kSellsArea);
  f.seconds(0.5);
  EXPECT_EQ(f.pc().InstrumentValue, 0);
  EXPECT_GE(f.pc().CurrentdollerValue, 40);
  std::vector<std::string> errors;
  for (const std::string& l : f.t.services.log.lines())
    if (l.find("Instrument") != std::string::npos) errors.push_back(l);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("PlayerController on \"player\": the field Instrument holds 1 template"), std::string::npos)
      << errors[0];
}

}  // namespace
