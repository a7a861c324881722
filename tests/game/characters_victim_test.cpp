// The prank victim: held while the player is near, the four reactions with their emoji,
// pose and "aiIndex", the 20 s hold with the contact volume off, the pants pull, and the
// contact-end rule.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "characters/Ai.h"
#include "characters/aiController.h"
#include "characters_fixture.h"
#include "engine/nav_components.h"

namespace {

using namespace characters_fixture;

class Victim : public ::testing::Test {
 protected:
  void SetUp() override { SetUpScene(0); }

  void SetUpScene(int animationIndex) {
    load(t, join({{ground("ground", {}, 60, 60), provider("points", {}, 5), player()},
                  victim("victim", {}, animationIndex)}));
    t.frames(10);
  }

  ObjectRef self() const { return t.byId("victim"); }
  ObjectRef emoji(int i) const { return t.byId("victim_emoji" + std::to_string(i)); }
  engine::Animator& anim() const { return animator(t, "victim"); }
  game::Ai& wanderer() const { return component<game::Ai>(t, "victim"); }
  engine::NavAgent& agent() const { return component<engine::NavAgent>(t, "victim"); }
  engine::Collider& volume() const { return component<engine::Collider>(t, "victim"); }
  int animationIndex() const {
    return engine::readField(component<game::aiController>(t, "victim"), "AnimationIndex").get<int>();
  }
  // Whether the victim gets more than 5 cm from `from` within `seconds`.
  bool walksWithin(double seconds, Vec3 from) {
    const double end = t.world.time() + seconds;
    while (t.world.time() < end) {
      t.frames(1);
      if (flatDistance(self().position(), from) > 0.05f) return true;
    }
    return false;
  }
  // Puts the player's character right beside the victim, inside its contact volume.
  void approach() { t.byId("player").setPosition(self().position() + Vec3{0.3f, 0.9f, 0}); }
  void walkAway() { t.byId("player").setPosition(kPlayerAway); }
  void prank(int value) { playerController(t).setAnimationIndex = value; }

  // The player comes near and pranks; returns the start time of the frame of the reaction.
  double react(int value) {
    approach();
    t.frames(5);
    prank(value);
    return runUntil(t, [&] { return anim().getInteger("aiIndex") != 0; }, 1);
  }

  TestWorld t;
};

// Index 0 and the urin kick (5) both only hold the victim.
class VictimHeld : public Victim, public ::testing::WithParamInterface<int> {};

TEST_P(VictimHeld, StandsStillBesideThePlayerAndWalksAgainWhenThePlayerLeaves) {
  approach();
  t.frames(5);
  prank(GetParam());
  const Vec3 held = self().position();
  for (int frame = 0; frame < 60; ++frame) {
    t.frames(1);
    ASSERT_FALSE(anim().getBool("isWalk")) << "frame " << frame;
  }
  EXPECT_FALSE(wanderer().enabled());
  EXPECT_FALSE(agent().enabled());
  EXPECT_EQ(self().position(), held);
  EXPECT_EQ(anim().getInteger("aiIndex"), 0);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(emoji(i).activeSelf()) << "emoji " << i;
  EXPECT_EQ(animationIndex(), 0);
  EXPECT_TRUE(volume().enabled());

  walkAway();
  t.frames(2);
  EXPECT_TRUE(wanderer().enabled());
  EXPECT_TRUE(agent().enabled());
  EXPECT_TRUE(walksWithin(1, held));
}

INSTANTIATE_TEST_SUITE_P(NoPrankAndUrinKick, VictimHeld, ::testing::Values(0, 5));

struct ReactionCase {
  int prank;
  int emojiShown;  // besides entry 4
  Vec3 facing;
};

class VictimReaction : public Victim, public ::testing::WithParamInterface<ReactionCase> {};

TEST_P(VictimReaction, ShowsItsEmojiTakesItsPoseAndHoldsFor20Seconds) {
  const ReactionCase c = GetParam();
  const double reactedAt = react(c.prank);

  for (int i = 0; i < 5; ++i) EXPECT_EQ(emoji(i).activeSelf(), i == c.emojiShown || i == 4) << "emoji " << i;
  EXPECT_EQ(self().position(), kSetPosition);
  const Vec3 expected = (c.facing - kSetPosition).normalized();
  const Vec3 forward = self().forward();
  EXPECT_NEAR(forward.x, expected.x, 1e-4f);
  EXPECT_NEAR(forward.y, expected.y, 1e-4f);
  EXPECT_NEAR(forward.z, expected.z, 1e-4f);
  EXPECT_EQ(anim().getInteger("aiIndex"), c.prank);
  EXPECT_FALSE(anim().getBool("isWalk"));
  EXPECT_EQ(animationIndex(), 1);
  EXPECT_FALSE(volume().enabled());
  EXPECT_FALSE(wanderer().enabled());
  EXPECT_FALSE(agent().enabled());

  // The player stands beside it and keeps the prank up: with its volume off the victim takes
  // no contact, so nothing puts it back at its set position or sets "aiIndex" again.
  approach();
  const Vec3 nudged = kSetPosition + Vec3{0, 0, 0.3f};
  self().setPosition(nudged);
  anim().setInteger("aiIndex", 9);
  runTo(t, reactedAt + 19.9);
  EXPECT_EQ(anim().getInteger("aiIndex"), 9);
  EXPECT_EQ(self().position(), nudged);
  EXPECT_TRUE(emoji(4).activeSelf());
  EXPECT_FALSE(wanderer().enabled());

  prank(0);
  walkAway();
  runTo(t, reactedAt + 20);
  EXPECT_EQ(anim().getInteger("aiIndex"), 9) << "not before 20 s";
  t.frames(1);
  EXPECT_EQ(anim().getInteger("aiIndex"), 0);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(emoji(i).activeSelf()) << "emoji " << i;
  EXPECT_EQ(animationIndex(), 0);
  EXPECT_TRUE(volume().enabled());
  EXPECT_TRUE(wanderer().enabled());
  EXPECT_TRUE(agent().enabled());
  EXPECT_TRUE(walksWithin(1, nudged));
}

INSTANTIATE_TEST_SUITE_P(FourPranks, VictimReaction,
                         ::testing::Values(ReactionCase{1, 0, kFrontPoint}, ReactionCase{2, 1, kBackPoint},
                                           ReactionCase{3, 2, kBackPoint}, ReactionCase{4, 3, kFrontPoint}));

TEST_F(Victim, PantsPullDropsThePantsAndBringsThemBack) {
  const ObjectRef pants1 = t.byId("victim_pants1");
  const ObjectRef pants2 = t.byId("victim_pants2");
  const double reactedAt = react(4);
  EXPECT_FALSE(pants1.activeSelf());
  EXPECT_TRUE(pants2.activeSelf());
  EXPECT_EQ(pants2.position(), kSetPosition);

  runTo(t, reactedAt + 1.0);
  EXPECT_LT(pants2.position().y, kSetPosition.y);
  EXPECT_GT(pants2.position().y, kSetPosition.y - 0.3f);
  // Moved between the two tweens: the way back goes to where the victim stands at 1.5 s.
  const Vec3 moved = kSetPosition + Vec3{0.5f, 0, 0};
  self().setPosition(moved);

  runTo(t, reactedAt + 1.5);
  const Vec3 down = pants2.position();
  EXPECT_NEAR(down.x, kSetPosition.x, 1e-5f);
  EXPECT_NEAR(down.y, kSetPosition.y - 0.3f, 1e-5f);
  EXPECT_NEAR(down.z, kSetPosition.z, 1e-5f);
  EXPECT_TRUE(pants2.activeSelf());

  runTo(t, reactedAt + 2.5);
  const Vec3 back = pants2.position();
  EXPECT_NEAR(back.x, moved.x, 1e-5f);
  EXPECT_NEAR(back.y, moved.y, 1e-5f);
  EXPECT_NEAR(back.z, moved.z, 1e-5f);
  EXPECT_TRUE(pants2.activeSelf());
  EXPECT_FALSE(pants1.activeSelf());
  t.frames(1);
  EXPECT_TRUE(pants1.activeSelf());
  EXPECT_FALSE(pants2.activeSelf());
  // The reaction itself goes on.
  EXPECT_EQ(anim().getInteger("aiIndex"), 4);
}

TEST_F(Victim, OtherPranksLeaveThePantsAlone) {
  react(1);
  t.seconds(3);
  EXPECT_TRUE(t.byId("victim_pants1").activeSelf());
  EXPECT_FALSE(t.byId("victim_pants2").activeSelf());
}

TEST(VictimContact, ContactWithAnythingButThePlayerSetsWalkingOnEveryStep) {
  TestWorld t;
  Json ball = object("ball", {0, 0.3f, 0}, {{"Rigidbody", Json::object()}, {"Collider", {{"shape", "sphere"}, {"radius", 0.3}}}});
  load(t, join({{ground("ground", {}, 60, 60), player(), ball}, victim()}));
  // Only the contact rule writes "isWalk" here: the wanderer is off, so the victim stays put.
  component<game::Ai>(t, "victim").setEnabled(false);
  t.world.frame(0.02f);
  t.world.frame(0.02f);
  engine::Animator& a = animator(t, "victim");
  for (int step = 0; step < 20; ++step) {
    a.setBool("isWalk", false);
    t.world.frame(0.02f);
    ASSERT_TRUE(a.getBool("isWalk")) << "step " << step;
  }
  EXPECT_TRUE(component<engine::NavAgent>(t, "victim").enabled());
}

TEST(VictimFromScene, ReactionIndexFromTheSceneKeepsItHeldAfterThePlayerLeaves) {
  // Started with AnimationIndex 1, the contact-end rule does not resume wandering.
  TestWorld t;
  load(t, join({{ground("ground", {}, 60, 60), provider("points", {}, 5), player()}, victim("victim", {}, 1)}));
  t.frames(10);
  t.byId("player").setPosition(t.byId("victim").position() + Vec3{0.3f, 0.9f, 0});
  t.frames(5);
  ASSERT_FALSE(component<game::Ai>(t, "victim").enabled()) << "held";
  t.byId("player").setPosition(kPlayerAway);
  t.seconds(1);
  EXPECT_FALSE(component<game::Ai>(t, "victim").enabled());
  EXPECT_FALSE(component<engine::NavAgent>(t, "victim").enabled());
  EXPECT_FALSE(animator(t, "victim").getBool("isWalk"));
}

TEST(VictimLinks, MissingSceneLinksAreReportedOnceAndNothingBreaks) {
  TestWorld t;
  Json bare = object("victim", {}, {{"Collider", triggerCapsule()}, {"aiController", {{"emoji", Json::array()}}}});
  bare["tag"] = "ai";
  load(t, {player(), bare});
  t.frames(2);
  t.byId("player").setPosition({0.3f, 0.9f, 0});
  t.frames(3);
  playerController(t).setAnimationIndex = 2;
  t.frames(3);
  std::vector<std::string> lines;
  for (const std::string& l : t.services.log.lines())
    if (l.rfind("aiController", 0) == 0) lines.push_back(l);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("aiController on \"victim\": missing"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("AiSetPosition"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("emoji with 5 entries (it has 0)"), std::string::npos) << lines[0];
  // The reaction still holds for 20 s with the volume off, at the spot where it stood.
  EXPECT_FALSE(component<engine::Collider>(t, "victim").enabled());
  EXPECT_EQ(t.byId("victim").position(), (Vec3{}));
}

}  // namespace
