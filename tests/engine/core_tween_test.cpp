/*
 * Starts tweens on objects in a test world, steps time by frames or seconds, and compares
 * position, scale or rotation with values worked out by hand. A frame is 1/60 s, so a duration
 * maps to a frame count and the end values can be compared exactly. Completion callbacks record
 * their order in a local list, which shows when they ran relative to each other.
 */
#include <gtest/gtest.h>

#include "support/test_world.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

TEST(TweenTest, MoveAndScaleReachTheirEndValuesAtTheirDuration) {
  TestWorld t;
  ObjectRef o = t.world.createObject("o");
  t.world.tweens().move(o, {6, 0, 0}, 0.3f);
  t.world.tweens().scale(o, 1.6f, 0.3f);
  t.frames(17);
  // With 17 of 18 frames done the eased share is 1 - (1/18)^2, about 0.997, so x is about 5.98.
  EXPECT_LT(o.position().x, 6);
  EXPECT_GT(o.position().x, 5.9f);  // ease-out quadratic ends slowly
  t.frames(1);                      // 18 frames = 0.3 s
  EXPECT_EQ(o.position(), (Vec3{6, 0, 0}));
  EXPECT_EQ(o.localScale(), (Vec3{1.6f, 1.6f, 1.6f}));
  EXPECT_EQ(t.world.tweens().active(), 0u);
}

TEST(TweenTest, RotateTakesTheShortestWay) {
  TestWorld t;
  ObjectRef door = t.world.createObject("door");
  door.setEulerAngles({0, 180, 0});
  // Linear easing makes half the time half the turn, 60 of 120 degrees.
  t.world.tweens().rotate(door, {0, -60, 0}, 0.3f).setEase(Ease::Linear);
  t.frames(9);  // half way
  // 180 -> 300 (= -60) the short way passes 240, not 60.
  EXPECT_NEAR(door.eulerAngles().y, 240, 0.5);
  t.frames(9);
  EXPECT_NEAR(door.eulerAngles().y, 300, 1e-3);
}

TEST(TweenTest, JumpPeaksAtItsPowerAndLandsOnTarget) {
  TestWorld t;
  ObjectRef o = t.world.createObject("o");
  t.world.tweens().jump(o, {0, 0, 6}, 1.5f, 1, 0.5f);
  float top = 0;
  // The 0.5 s jump takes 30 frames, so the peak is sampled along the way.
  for (int i = 0; i < 30; ++i) {
    t.frames(1);
    top = std::max(top, o.position().y);
  }
  EXPECT_NEAR(top, 1.5f, 0.01f);
  EXPECT_EQ(o.position(), (Vec3{0, 0, 6}));
}

TEST(TweenTest, CompletionRunsOnceAndChainsIntoTheNextFrame) {
  TestWorld t;
  ObjectRef o = t.world.createObject("o");
  std::vector<std::string> order;
  t.world.tweens().scale(o, 2.8f, 0.1f).onComplete([&] {
    order.push_back("grow");
    t.world.tweens().scale(o, 2.0f, 0.2f).onComplete([&] { order.push_back("settle"); });
  });
  t.world.tweens().move(o, {1, 0, 0}, 0.1f).onComplete([&] { order.push_back("move"); });
  t.seconds(0.1);
  // Both tweens end in the same frame, and their callbacks run in the order the tweens were
  // started.
  EXPECT_EQ(order, (std::vector<std::string>{"grow", "move"}));
  // Still exactly 2.8: the tween started inside the callback has not advanced yet.
  EXPECT_EQ(o.localScale(), (Vec3{2.8f, 2.8f, 2.8f}));
  t.seconds(0.2);
  EXPECT_EQ(order, (std::vector<std::string>{"grow", "move", "settle"}));
  EXPECT_EQ(o.localScale(), (Vec3{2, 2, 2}));
  t.seconds(1);
  EXPECT_EQ(order.size(), 3u);
}

TEST(TweenTest, LookAtAboutTheVerticalAxisOnlyTurnsTheHeading) {
  TestWorld t;
  ObjectRef arrow = t.world.createObject("arrow");
  arrow.setEulerAngles({10, 0, 0});
  t.world.tweens().lookAt(arrow, {5, 3, 0}, 0.2f, AxisConstraint::Y, Vec3{});
  t.seconds(0.2);
  // The target lies toward +x, a heading of 90; its height of 3 must not change the pitch of 10.
  EXPECT_NEAR(arrow.eulerAngles().y, 90, 1e-3);
  EXPECT_NEAR(arrow.eulerAngles().x, 10, 1e-3);
}

TEST(TweenTest, TweensOnTheSameObjectRunSideBySide) {
  TestWorld t;
  ObjectRef o = t.world.createObject("o");
  t.world.tweens().move(o, {1, 0, 0}, 0.3f);
  t.world.tweens().move(o, {-1, 0, 0}, 0.6f);  // advanced later in the frame: it wins
  t.frames(1);
  EXPECT_LT(o.position().x, 0);
  t.seconds(0.6);
  EXPECT_EQ(o.position(), (Vec3{-1, 0, 0}));
}

}  // namespace
