// The player's contacts: money and instrument pickups, task items, prank panels and the
// upgrade and task areas, and the 32-bit limits of what is counted.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/physics_components.h"
#include "common/SaturatingMath.h"
#include "player_fixture.h"

using namespace player_test;
using engine::ObjectRef;
using engine::Vec3;

namespace {

// The capsule's radius is 0.4, so its side is at x = 0.4. A box 0.4 wide centred here starts at x
// = 0.35 and a ball of radius 0.3 at x = 0.25, so both touch the player from the first frame.
constexpr Vec3 kBeside{0.55f, 0.9f, 0};  // overlaps the player's capsule at the origin

std::vector<std::string> moneyLines(const PlayerFixture& f) {
  std::vector<std::string> out;
  // Searching backwards from position 0 can match only at the start of the line, which makes this
  // a prefix test.
  for (const std::string& l : f.t.services.log.lines())
    if (l.rfind("Your Current Money is", 0) == 0) out.push_back(l);
  return out;
}

// The object is captured by copy, so the returned edit stays valid after this call; the fixture
// runs it on the scene before loading.
auto addObject(Json o) {
  return [o](Json& s) { s["objects"].push_back(o); };
}

// Each pickup counts once: after it, the object is put back against the player on every
// frame of its flight and gives nothing more.
TEST(PlayerContacts, PickupsCountOnceAndWriteThrough) {
  struct Case {
    const char* tag;
    bool solid;
    int money;
    int instruments;
    bool listedAndLogged;
  };
  // From 1200 money and 2 instruments, "doller" adds 100, "doller2" adds 20 and "instrument" adds
  // one. Only "doller" is also listed and logged.
  const Case cases[] = {
      {"doller", false, 1300, 2, true},
      {"doller2", true, 1220, 2, false},
      {"instrument", true, 1200, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // The solid items touch the player as colliding bodies and "doller" as a trigger, so both
    // kinds of contact are covered.
    Json pickup = c.solid ? solidBall("pickup", kBeside, c.tag)
                          : triggerBox("pickup", kBeside, {0.4f, 0.4f, 0.4f}, c.tag);
    PlayerFixture f({{"Money", 1200}, {"Inst", 2}}, 1, addObject(pickup));
    // Taken while the object exists, so that alive() can still be asked once it is gone.
    const ObjectRef item = f.obj("pickup");
    f.frames(3);
    game::PlayerController& pc = f.pc();
    EXPECT_EQ(pc.CurrentdollerValue, c.money);
    EXPECT_EQ(pc.InstrumentValue, c.instruments);
    EXPECT_FALSE(item.getComponent<engine::Collider>()->enabled());
    // The limit of 40 frames ends the loop even if the item never disappears; the check below then
    // fails.
    for (int i = 0; i < 40 && item.alive(); ++i) {
      item.setPosition(kBeside);
      f.frames(1);
    }
    EXPECT_FALSE(item.alive());  // gone 0.4 s after the pickup
    EXPECT_EQ(pc.CurrentdollerValue, c.money);
    EXPECT_EQ(pc.InstrumentValue, c.instruments);
    const std::vector<int> none;
    // A counter the pickup leaves alone must not be written at all, and a changed one exactly
    // once: "doller" gives {1300} for Money and nothing for Inst.
    EXPECT_EQ(f.store.writesOf("Money"), c.money == 1200 ? none : std::vector<int>{c.money});
    EXPECT_EQ(f.store.writesOf("Inst"), c.instruments == 2 ? none : std::vector<int>{c.instruments});
    EXPECT_EQ(pc.DollerList.size(), c.listedAndLogged ? 1u : 0u);
    EXPECT_EQ(moneyLines(f), c.listedAndLogged ? std::vector<std::string>{"Your Current Money is1300"}
                                               : std::vector<std::string>{});
  }
}

TEST(PlayerContacts, PickedUpMoneyFliesToItsAnchor) {
  PlayerFixture f({}, 1, addObject(triggerBox("pickup", kBeside, {0.4f, 0.4f, 0.4f}, "doller")));
  const ObjectRef item = f.obj("pickup");
  f.frames(3);
  // Stays short of the 0.4 s after which the item is gone, so its position can still be read.
  f.seconds(0.3);
  ASSERT_TRUE(item.alive());
  EXPECT_LT(item.position().z, -6);  // on its way to Doller_CollectPos at z = -12
}

// Task items count on every contact that begins, the same item again included.
TEST(PlayerContacts, TaskItemsCountEveryContactThatBegins) {
  struct Case {
    const char* tag;
    // A pointer to member lets one loop body check a different counter for each tag.
    int game::PlayerController::*counter;
  };
  const Case cases[] = {{"cw", &game::PlayerController::WalletCollectValue},
                        {"cwatch", &game::PlayerController::WatchCollectValue},
                        {"cm", &game::PlayerController::MobileCollectValue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    PlayerFixture f({}, 1, addObject(triggerBox("item", kBeside, {0.4f, 0.4f, 0.4f}, c.tag)));
    f.frames(3);
    EXPECT_EQ(f.pc().*c.counter, 1);
    // The contact has to end before another can begin; staying in the box would not test a second
    // count.
    f.walkAway();
    f.frames(3);
    f.moveTo({0, 0.9f, 0});
    f.frames(3);
    EXPECT_EQ(f.pc().*c.counter, 2);
    EXPECT_TRUE(f.obj("item").alive());
  }
}

TEST(PlayerContacts, CharactersOpenTheirPrankPanels) {
  struct Case {
    const char* tag;
    bool optionPanel, optionPanel2, pantPull, crossed;
    bool anchorFollows;
  };
  const Case cases[] = {
      {"ai", true, false, true, false, true},
      {"std_ai", true, false, false, true, true},
      {"urinMan", false, true, true, true, false},
  };
  // Away from the pads and the selling, upgrade and task areas, so no other contact opens a panel.
  const Vec3 at{-20, 0.9f, -20};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    PlayerFixture f({}, 1, addObject(triggerBox("character", at, {1, 1.8f, 1}, c.tag)));
    // The scene starts with the panels shown and the start-up hides them, so it has to run before
    // the contact.
    f.frames(1);
    // The box reaches 0.5 to each side and the capsule 0.4, so centres 0.6 apart overlap by 0.3.
    f.moveTo(at + Vec3{-0.6f, 0, 0});
    f.frames(4);
    EXPECT_EQ(f.obj("OptionPanel").activeSelf(), c.optionPanel);
    EXPECT_EQ(f.obj("OptionPanel2").activeSelf(), c.optionPanel2);
    EXPECT_EQ(f.obj("Pant_Pull_BTN").activeSelf(), c.pantPull);
    EXPECT_EQ(f.obj("Crossed_BTN").activeSelf(), c.crossed);
    const Vec3 anchor = f.obj("Ins_CreatePos").position();
    // A following anchor ends at (-20, 3.9, -19.5); otherwise it keeps its place from the scene.
    const Vec3 expected = c.anchorFollows ? at + Vec3{0, 3, 0.5f} : Vec3{30, 3, -30};
    EXPECT_EQ(anchor, expected);
    f.walkAway();
    f.frames(3);
    EXPECT_FALSE(f.obj("OptionPanel").activeSelf());
    EXPECT_FALSE(f.obj("OptionPanel2").activeSelf());
  }
}

// Walking away from the victim ends the prank animation at once; the prank itself goes on
// until its routine ends it.
TEST(PlayerContacts, LeavingTheVictimResetsThePunchButNotThePrank) {
  const Vec3 at{-20, 0.9f, -20};
  PlayerFixture f({}, 1, [&](Json& s) {
    s["objects"].push_back(triggerBox("victim", at, {1, 1.8f, 1}, "ai"));
    // The player is the first object in the scene. The flag starts true so that the last check
    // shows it was cleared.
    s["objects"][0]["components"]["PlayerController"]["isHealth"] = true;
  });
  f.frames(1);
  f.moveTo(at + Vec3{-0.6f, 0, 0});
  f.frames(3);
  f.pc().SlapAnimation();
  EXPECT_EQ(f.punch(), 1);
  f.walkAway();
  // Three frames end long before the routine's own reset 0.8 s after the tap, so a punch of 0 here
  // comes from leaving.
  f.frames(3);
  game::PlayerController& pc = f.pc();
  EXPECT_EQ(f.punch(), 0);
  EXPECT_EQ(pc.setAnimationIndex, 1);
  EXPECT_EQ(pc.AI, f.obj("victim"));
  EXPECT_FALSE(pc.isHealth);
}

TEST(PlayerContacts, UpgradeAndTaskPanelsShowWhileTheirAreaIsTouched) {
  struct Case {
    const char* area;
    Vec3 at;
    bool upgrade, task;
  };
  // Each case also expects the other panel to stay hidden, so an area that opened both would fail.
  const Case cases[] = {{"UpgradeArea", {-20, 0.9f, 10}, true, false}, {"TaskBox", {-20, 0.9f, 20}, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    PlayerFixture f;
    f.frames(1);
    f.moveTo(c.at);
    f.frames(4);
    EXPECT_EQ(f.obj("UpgradePanel").activeSelf(), c.upgrade);
    EXPECT_EQ(f.obj("TaskPanel").activeSelf(), c.task);
    f.walkAway();
    f.frames(3);
    EXPECT_FALSE(f.obj("UpgradePanel").activeSelf());
    EXPECT_FALSE(f.obj("TaskPanel").activeSelf());
  }
}

TEST(PlayerContacts, SaturatingAddStopsAtTheLimits) {
  struct Case {
    int a, b, sum;
  };
  // INT_MAX - 50 plus 100 would pass the limit by 50 and stops at INT_MAX; INT_MIN + 5 minus 10
  // stops at INT_MIN. Operands of opposite sign cannot overflow, so INT_MAX + INT_MIN is exactly
  // -1.
  const Case cases[] = {{1200, 100, 1300},         {INT_MAX - 50, 100, INT_MAX}, {INT_MAX, 1, INT_MAX},
                        {INT_MIN + 5, -10, INT_MIN}, {-95, 95, 0},               {INT_MAX, INT_MIN, -1}};
  for (const Case& c : cases) EXPECT_EQ(game::saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

// Money and instruments are 32-bit: a pickup near the largest value stops there.
TEST(PlayerContacts, PickupsNearTheLargestValueSaturate) {
  PlayerFixture f({{"Money", INT_MAX - 50}, {"Inst", INT_MAX}}, 1, [](Json& s) {
    s["objects"].push_back(triggerBox("cash", kBeside, {0.4f, 0.4f, 0.4f}, "doller"));
    // Placed on the player's other side, so both pickups are touched at once without overlapping
    // each other.
    s["objects"].push_back(solidBall("inst", Vec3{-0.55f, 0.9f, 0}, "instrument"));
  });
  f.frames(3);
  EXPECT_EQ(f.pc().CurrentdollerValue, INT_MAX);
  EXPECT_EQ(f.pc().InstrumentValue, INT_MAX);
  // The store must hold the limited value too, or the next launch would load a different balance.
  EXPECT_EQ(f.store.getInt("Money"), INT_MAX);
  EXPECT_EQ(f.store.getInt("Inst"), INT_MAX);
  EXPECT_EQ(moneyLines(f), std::vector<std::string>{"Your Current Money is" + std::to_string(INT_MAX)});
}

}  // namespace
