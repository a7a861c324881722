// The bodyguard: follows its target every frame once shown, and runs while the joystick is
// held, whatever its own motion.
#include <gtest/gtest.h>

#include "characters/BodyGard_scripts.h"
#include "characters_fixture.h"
#include "engine/nav_components.h"
#include "input/Joystick.h"
#include "input/JoystickPlayerController.h"

namespace {

using namespace characters_fixture;

// Each test loads a joystick-driven hero and a hidden bodyguard 4 m behind it that targets the
// hero. The tests write the joystick's fields directly, run frames, then compare the guard's
// destination, position and "isRun" with what the hero and the stick are doing.
class Bodyguard : public ::testing::Test {
 protected:
  void SetUp() override {
    Json hero = object("hero", {0, 0, 0},
                       {{"JoystickPlayerController", {{"joystick", "@stick.Joystick"}}},
                        {"Animator", {{"bools", {{"isRun", false}}}}}});
    Json guard = object("guard", {0, 0, -4},
                        {{"NavAgent", {{"speed", 3.5}}},
                         {"Animator", {{"bools", {{"isRun", false}}}}},
                         {"BodyGard_scripts", {{"target", "@hero"}}}});
    guard["active"] = false;  // shown by its purchase
    load(t, {ground("ground", {}, 80, 80), object("stick", {}, {{"Joystick", Json::object()}}), hero, guard});
    t.frames(2);
    stick = &component<game::Joystick>(t, "stick");
  }

  // The touch flag is separate from the axes, so hold(0, 0) means a finger resting on a centred
  // stick, which the run test relies on.
  void hold(float horizontal, float vertical) {
    stick->IsTouched = true;
    stick->Horizontal = horizontal;
    stick->Vertical = vertical;
  }
  void release() {
    stick->IsTouched = false;
    stick->Horizontal = stick->Vertical = 0;
  }
  ObjectRef guard() const { return t.byId("guard"); }
  bool running() const { return animator(t, "guard").getBool("isRun"); }

  TestWorld t;
  game::Joystick* stick = nullptr;
};

TEST_F(Bodyguard, StaysPutUntilShownThenFollowsTheTargetEveryFrame) {
  t.byId("hero").setPosition({6, 0, 6});
  t.seconds(1);
  EXPECT_EQ(guard().position(), (Vec3{0, 0, -4})) << "hidden, it does nothing";

  guard().setActive(true);
  t.frames(1);
  auto& follower = component<game::BodyGard_scripts>(t, "guard");
  // The scene JSON supplied only "target", so the component itself has filled in these three
  // references.
  EXPECT_EQ(engine::readField(follower, "_playerJoystickController"), "hero");
  EXPECT_EQ(engine::readField(follower, "bodyGardAgaint"), "guard");
  EXPECT_EQ(engine::readField(follower, "b_nimation"), "guard");
  hold(0, 1);  // the hero walks along +z
  for (int frame = 0; frame < 60; ++frame) {
    t.frames(1);
    const Vec3 d = component<engine::NavAgent>(t, "guard").destination();
    // The hero goes from z = 6 to beyond 10, so a destination set once would end up more than 4 m
    // off; 0.2 m only leaves room for the hero's own step within a frame or so.
    ASSERT_LT(flatDistance(d, t.byId("hero").position()), 0.2f) << "frame " << frame;
  }
  EXPECT_GT(t.byId("hero").position().z, 10.0f);
  EXPECT_GT(flatDistance(guard().position(), {0, 0, -4}), 2.0f) << "it walks after the hero";
}

TEST_F(Bodyguard, RunsWithTheJoystickNotWithItsOwnMotion) {
  guard().setActive(true);
  t.frames(1);
  hold(0, 1);
  t.seconds(1.5);
  EXPECT_TRUE(running());

  // Released: the hero stops, the bodyguard is still catching up, and does not run.
  release();
  // One frame lets the release take effect before the position is sampled.
  t.frames(1);
  const Vec3 before = guard().position();
  t.frames(5);
  EXPECT_GT(flatDistance(guard().position(), before), 0.05f) << "still moving";
  EXPECT_FALSE(running());

  // Caught up and standing still, with the joystick held at rest: it runs.
  t.seconds(10);
  // Without a path the guard has no motion of its own, and hold(0, 0) gives no direction, so only
  // the touch flag can turn "isRun" on below.
  ASSERT_FALSE(component<engine::NavAgent>(t, "guard").hasPath());
  hold(0, 0);
  const Vec3 standing = guard().position();
  t.frames(5);
  EXPECT_TRUE(running());
  EXPECT_LT(flatDistance(guard().position(), standing), 1e-3f);
}

}  // namespace
