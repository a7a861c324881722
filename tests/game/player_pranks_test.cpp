// The five prank operations and the routine that closes the panels and ends the prank.
#include <gtest/gtest.h>

#include <string>

#include "engine/registry.h"
#include "player_fixture.h"

using namespace player_test;
using engine::Vec3;

namespace {

const char* const kSounds[] = {"slapSound", "kickSound", "pantPull_Sound", "WedgieSound"};

TEST(PlayerPranks, EachOperationSetsItsPrankSoundAndPulse) {
  struct Case {
    const char* operation;
    int index;
    int punch;
    const char* sound;  // nullptr: none
    const char* button;
  };
  const Case cases[] = {
      {"SlapAnimation", 1, 1, "slapSound", "Slap_BTN"},
      {"KickAnimation", 2, 2, "kickSound", "Kick_BTN"},
      {"wedgieAnimation", 3, 3, "WedgieSound", "Wedgie_BTN"},
      {"pantsAnimation", 4, 4, "pantPull_Sound", "Pant_Pull_BTN"},
      {"UrinKick", 5, 2, nullptr, "Urin_Kick_BTN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    PlayerFixture f;
    f.frames(1);
    game::PlayerController& pc = f.pc();
    const double tap = f.now();
    ASSERT_TRUE(engine::callOperation(pc, c.operation));
    EXPECT_EQ(pc.setAnimationIndex, c.index);
    EXPECT_EQ(f.punch(), c.punch);
    EXPECT_TRUE(pc.isInstrumentCreate);
    for (const char* s : kSounds) EXPECT_EQ(f.playing(s), c.sound && std::string(c.sound) == s) << s;
    f.runBefore(tap + 0.1);
    EXPECT_NEAR(f.obj(c.button).localScale().x, 2.8f, 1e-4);
    f.runBefore(tap + 0.3);
    EXPECT_EQ(f.obj(c.button).localScale(), (Vec3{2, 2, 2}));
  }
}

// Times from the tap: panels close at 0.3 s even while the contact goes on, the prank ends
// at 0.8 s, and every prank sound stops at 2.3 s.
TEST(PlayerPranks, SlapTimeline) {
  const Vec3 at{-20, 0.9f, -20};
  PlayerFixture f({}, 1, [&](Json& s) { s["objects"].push_back(triggerBox("victim", at, {1, 1.8f, 1}, "ai")); });
  f.frames(1);
  f.moveTo(at + Vec3{-0.6f, 0, 0});
  f.frames(4);
  ASSERT_TRUE(f.obj("OptionPanel").activeSelf());
  f.obj("OptionPanel2").setActive(true);
  game::PlayerController& pc = f.pc();
  const double tap = f.now();
  pc.SlapAnimation();

  f.runBefore(tap + 0.3);
  EXPECT_TRUE(f.obj("OptionPanel").activeSelf());
  f.runThrough(tap + 0.3);
  EXPECT_FALSE(f.obj("OptionPanel").activeSelf());
  EXPECT_FALSE(f.obj("OptionPanel2").activeSelf());
  f.runBefore(tap + 0.8);
  EXPECT_EQ(pc.setAnimationIndex, 1);
  EXPECT_EQ(f.punch(), 1);
  f.runThrough(tap + 0.8);
  EXPECT_EQ(pc.setAnimationIndex, 0);
  EXPECT_EQ(f.punch(), 0);
  f.obj("kickSound").getComponent<engine::AudioSource>()->play();
  f.runBefore(tap + 2.3);
  EXPECT_TRUE(f.playing("slapSound"));
  f.runThrough(tap + 2.3);
  for (const char* s : kSounds) EXPECT_FALSE(f.playing(s)) << s;
  EXPECT_FALSE(f.obj("OptionPanel").activeSelf());  // still in contact, and closed
}

// Each tap runs its own routine: the first one ends the second prank early and stops its
// sound; the second resets the prank again 0.8 s after its own tap.
TEST(PlayerPranks, ASecondPrankHalfASecondLater) {
  PlayerFixture f;
  f.frames(1);
  game::PlayerController& pc = f.pc();
  const double first = f.now();
  pc.SlapAnimation();
  f.runBefore(first + 0.5);
  const double second = f.now();
  pc.KickAnimation();
  EXPECT_EQ(pc.setAnimationIndex, 2);
  EXPECT_EQ(f.punch(), 2);
  f.runThrough(first + 0.8);
  EXPECT_EQ(pc.setAnimationIndex, 0);
  EXPECT_EQ(f.punch(), 0);
  pc.setAnimationIndex = 2;
  f.runBefore(second + 0.8);
  EXPECT_EQ(pc.setAnimationIndex, 2);
  f.runThrough(second + 0.8);
  EXPECT_EQ(pc.setAnimationIndex, 0);
  f.runBefore(first + 2.3);
  EXPECT_TRUE(f.playing("kickSound"));
  f.runThrough(first + 2.3);
  EXPECT_FALSE(f.playing("kickSound"));
}

}  // namespace
