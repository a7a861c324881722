/*
 * Checks how a held joystick turns and moves the character in physics steps, and how Movement
 * carries its object forward and sideways. PlayerRig writes the joystick's public fields itself
 * and runs an exact number of steps, so heading, speed and position can be compared with worked
 * values. In a steered step the speed comes from the angle between the old heading and the stick,
 * the character then turns, and it walks along the new heading. The axes survive a release, so
 * IsTouched decides whether a step steers.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/registry.h"
#include "input/Joystick.h"
#include "input/JoystickPlayerController.h"
#include "input/Movement.h"
#include "support/test_world.h"

using engine::Vec3;
using testing_support::TestWorld;

namespace {

// Counts physics steps, so a test can run exactly n of them at the 1/60 s frame clock.
class InputStepCounter : public engine::Component {
  CAPER_COMPONENT(InputStepCounter)
  int steps = 0;
  void physicsStep() override { ++steps; }
};
// No fields are described, so a scene can add the counter but not preset its count; the
// registration below lets the scene text name it.
void InputStepCounter::describe(engine::ClassBuilder<InputStepCounter>&) {}
CAPER_REGISTER_COMPONENT(InputStepCounter)

Vec3 headingForward(float degrees) {
  // Heading 0 faces +z and 90 faces +x, so the sine goes to x and the cosine to z.
  const float r = degrees * engine::kDegToRad;
  return {std::sin(r), 0, std::cos(r)};
}

// The character, its joystick (driven through its public fields) and a step counter.
struct PlayerRig {
  explicit PlayerRig(Vec3 euler = {}) {
    const std::string scene = R"({ "objects": [
      { "id": "stick", "components": { "Joystick": {}, "InputStepCounter": {} } },
      { "id": "player", "name": "Player", "position": [1, 0, 2], "euler": [)" +
                              std::to_string(euler.x) + ", " + std::to_string(euler.y) + ", " +
                              std::to_string(euler.z) + R"(],
        "components": { "Animator": { "bools": { "isRun": false } },
                        "JoystickPlayerController": { "joystick": "@stick" } } } ] })";
    // No frame runs in this constructor, so a test sees the controller before its first step and
    // can set the stick beforehand.
    const auto errors = t.load(scene);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    player = t.byId("player");
    stick = t.byId("stick").getComponent<game::Joystick>();
    counter = t.byId("stick").getComponent<InputStepCounter>();
    controller = player.getComponent<game::JoystickPlayerController>();
    animator = player.getComponent<engine::Animator>();
  }

  // Sets the same fields a real drag would set, without any pointer event. The values stay until
  // changed, so one call serves any number of steps.
  void hold(float h, float v) {
    stick->IsTouched = true;
    stick->Horizontal = h;
    stick->Vertical = v;
  }
  // Runs frames until `n` more physics steps have run.
  void steps(int n) {
    // A frame lasts 1/60 s and a physics step 0.02 s, so some frames run no step and none should
    // run two. Five steps, for example, take about six frames.
    const int until = counter->steps + n;
    while (counter->steps < until) t.frames(1);
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_EQ(counter->steps, until) << "a frame ran more steps than asked for";
  }
  float heading() const { return player.get()->localEulerAngles().y; }

  TestWorld t;
  engine::ObjectRef player;
  game::Joystick* stick = nullptr;
  InputStepCounter* counter = nullptr;
  game::JoystickPlayerController* controller = nullptr;
  engine::Animator* animator = nullptr;
};

void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The stick points where the character already faces, so there is no turn and no penalty: five
// steps of 0.02 s at speed 10 cover 1 unit along z.
TEST(JoystickPlayerControllerTest, KnobUpWalksPlusZAtMoveSpeedTimesAxisLength) {
  PlayerRig rig;
  EXPECT_FALSE(rig.controller->isbodyGardAnimation);
  rig.hold(0, 1);
  rig.steps(5);
  expectNear(rig.player.position(), {1, 0, 2 + 5 * 0.02f * 10});
  EXPECT_FLOAT_EQ(rig.controller->_speed, 10);
  EXPECT_TRUE(rig.animator->getBool("isRun"));
  EXPECT_TRUE(rig.controller->isbodyGardAnimation);

  // Not capped: a longer axis walks faster.
  rig.hold(0, 2);
  // The speed is moveSpeed times the axis length, here 10 times 2. The joystick can produce such
  // lengths when its base is scaled.
  rig.steps(1);
  EXPECT_FLOAT_EQ(rig.controller->_speed, 20);
}

TEST(JoystickPlayerControllerTest, TurnPenaltyUsesTheOldHeadingAndTheStepTheNewOne) {
  PlayerRig rig;
  // The speed factor is 1 minus the angle off divided by 90, never below 0, so 90 degrees off
  // gives no motion. The blend is 10 times 0.02, or 0.2, and a fifth of 90 is 18.
  rig.hold(1, 0);  // 90 degrees off: turn on the spot, a fifth of the way per step
  rig.steps(1);
  EXPECT_NEAR(rig.heading(), 18, 1e-3);
  EXPECT_FLOAT_EQ(rig.controller->_speed, 0);
  expectNear(rig.player.position(), {1, 0, 2});

  // The factor is 1 - 72/90 = 0.2, hence speed 2. The turn adds a fifth of 72, or 14.4, to 18.
  // Measuring the angle after the turn would give a higher speed.
  rig.steps(1);  // 72 off before the turn: speed 2, along the heading of 32.4 after it
  EXPECT_NEAR(rig.heading(), 32.4, 1e-3);
  EXPECT_NEAR(rig.controller->_speed, 2, 1e-4);
  expectNear(rig.player.position(), Vec3{1, 0, 2} + headingForward(32.4f) * (0.02f * 2));

  rig.steps(100);  // then it walks +x at full speed
  EXPECT_NEAR(rig.heading(), 90, 1e-3);
  const Vec3 before = rig.player.position();
  rig.steps(1);
  expectNear(rig.player.position() - before, {0.2f, 0, 0});
}

// One step from startHeading with the stick at (h, v). The target heading is the angle whose sine
// part is h and cosine part is v, so (1, 0) means 90 and (0, -1) means 180.
struct SteerCase {
  const char* name;
  float startHeading;
  float h, v;
  float headingAfter;  // after one step
  float speed;
  // Exactly behind, rounding decides the side: either turn of the same size is right.
  bool eitherWay = false;
};

void PrintTo(const SteerCase& c, std::ostream* os) { *os << c.name; }

class SteerTest : public ::testing::TestWithParam<SteerCase> {};

TEST_P(SteerTest, OneStep) {
  const SteerCase& c = GetParam();
  PlayerRig rig({0, c.startHeading, 0});
  rig.hold(c.h, c.v);
  rig.steps(1);
  // Mirrors the expected turn about the start when the character went the other way: 180 to 216 is
  // +36, so 144 is accepted too. The position check may still use headingAfter, because the cases
  // marked eitherWay have speed 0.
  const float expected =
      c.eitherWay && std::fabs(engine::deltaAngle(rig.heading(), c.headingAfter)) > 1
          ? c.startHeading - engine::deltaAngle(c.startHeading, c.headingAfter)
          : c.headingAfter;
  // Compared as an angle difference, since -90 and 270 are the same heading.
  EXPECT_NEAR(engine::deltaAngle(rig.heading(), expected), 0, 1e-3) << rig.heading();
  EXPECT_NEAR(rig.controller->_speed, c.speed, 1e-4);
  expectNear(rig.player.position(), Vec3{1, 0, 2} + headingForward(c.headingAfter) * (0.02f * c.speed));
  EXPECT_TRUE(rig.animator->getBool("isRun"));
  EXPECT_TRUE(rig.controller->isbodyGardAnimation);
}

// The blend grows with the square of the axis length: 0.2 at length 1, 1 at the square root of 5,
// and 1.8 at length 3, which is held to 1 so the turn does not overshoot. At length 0 it is 0 and
// the heading stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, SteerTest,
    ::testing::Values(
        // Held at the centre: target 0 but no blend, so no turn; speed 0; still running.
        SteerCase{"KnobAtCentre", 30, 0, 0, 30, 0},
        // Straight behind: 180 off, turns a fifth of the way without moving.
        SteerCase{"StraightBehind", 180, 0, 1, 216, 0, true},
        // 45 off: half speed, along the heading after the turn.
        SteerCase{"FortyFiveOff", 45, 0, 1, 36, 5},
        // Shortest way across 0: from 350 to 10 is +20, not -340.
        SteerCase{"AcrossZero", 350, std::sin(10 * engine::kDegToRad), std::cos(10 * engine::kDegToRad), 354,
                  10 * (1 - 20.0f / 90)},
        SteerCase{"StraightDown", 0, 0, -1, 36, 0, true},
        // An axis length of sqrt(5) or more snaps to the target heading in one step.
        SteerCase{"SnapsWhenLong", 0, 0.0f, -3, 180, 0, true},
        SteerCase{"SnapsLeft", 0, -3, 0, -90, 0}),
    [](const ::testing::TestParamInfo<SteerCase>& p) { return std::string(p.param.name); });

TEST(JoystickPlayerControllerTest, StraightBehindTurnsOnTheSpotUntilWithinNinety) {
  PlayerRig rig({0, 180, 0});
  rig.hold(0, 1);
  // Each step leaves four fifths of the angle, and the speed uses the angle before the turn. The
  // fifth step is the first that starts below 90.
  rig.steps(4);  // 180, 144, 115.2, 92.16 off: no motion
  expectNear(rig.player.position(), {1, 0, 2});
  rig.steps(1);  // 73.7 off: moves
  EXPECT_GT(rig.controller->_speed, 0);
  EXPECT_GT(engine::distance(rig.player.position(), {1, 0, 2}), 0);
}

TEST(JoystickPlayerControllerTest, SteeringClearsPitchAndRollReleaseLeavesThemAlone) {
  PlayerRig rig({10, 45, 5});
  // A centred but held stick still counts as steering: the rotation is written again from the
  // heading alone, which drops pitch and roll while the blend of 0 keeps 45.
  rig.hold(0, 0);
  rig.steps(1);
  const Vec3 e = rig.player.get()->localEulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-3);
  EXPECT_NEAR(e.z, 0, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);

  rig.stick->IsTouched = false;
  // The tilt is put back because the steered step removed it; the step without a touch must not
  // write the rotation.
  rig.player.get()->setLocalEulerAngles({10, 45, 5});
  rig.steps(1);
  const Vec3 still = rig.player.get()->localEulerAngles();
  EXPECT_NEAR(still.x, 10, 1e-3);
  EXPECT_NEAR(still.z, 5, 1e-3);
}

TEST(JoystickPlayerControllerTest, ReleaseStopsAtOnceAndKeepsTheLastSpeed) {
  PlayerRig rig;
  rig.hold(0, 1);
  rig.steps(3);
  rig.stick->IsTouched = false;  // the axes keep their values, as after a real release
  const Vec3 at = rig.player.position();
  // The flag changes in the physics step, not when the touch ends, so it is still set here.
  EXPECT_TRUE(rig.animator->getBool("isRun"));
  rig.steps(1);
  EXPECT_EQ(rig.player.position(), at);
  EXPECT_FALSE(rig.animator->getBool("isRun"));
  EXPECT_FALSE(rig.controller->isbodyGardAnimation);
  // _speed is written only while steering, so after a release it tells the last walking speed, not
  // that the character stands still.
  EXPECT_FLOAT_EQ(rig.controller->_speed, 10);
  rig.steps(5);
  EXPECT_EQ(rig.player.position(), at);
}

TEST(JoystickPlayerControllerTest, SpeedChangeTakesEffectOnTheNextStep) {
  PlayerRig rig;
  rig.hold(0, 1);
  rig.steps(1);
  // moveSpeed is read afresh in each steered step, so no restart or new touch is needed.
  rig.controller->moveSpeed += 0.5f;  // what a speed-up purchase does
  const Vec3 before = rig.player.position();
  rig.steps(1);
  EXPECT_FLOAT_EQ(rig.controller->_speed, 10.5f);
  EXPECT_NEAR(rig.player.position().z - before.z, 0.02f * 10.5f, 1e-5);
}

TEST(JoystickPlayerControllerTest, WalkingIntoASolidStopsAtIt) {
  TestWorld t;
  const auto errors = t.load(R"({ "ground": 0, "objects": [
      { "id": "stick", "components": { "Joystick": {} } },
      { "id": "wall", "position": [0, 1, 5],
        "components": { "Collider": { "shape": "box", "size": [10, 2, 1] } } },
      { "id": "player", "position": [0, 0.9, 0],
        "components": { "Collider": { "shape": "capsule", "radius": 0.4, "height": 1.8 }, "Rigidbody": {},
                        "Animator": { "bools": { "isRun": false } },
                        "JoystickPlayerController": { "joystick": "@stick" } } } ] })");
  // The message is evaluated only when the assertion fails, and then the list has a first entry.
  ASSERT_TRUE(errors.empty()) << errors.front();
  auto* stick = t.byId("stick").getComponent<game::Joystick>();
  stick->IsTouched = true;
  stick->Vertical = 1;
  t.seconds(2);  // 20 units of walking, the wall's near face is 4.5 away
  const Vec3 p = t.byId("player").position();
  // The capsule's radius of 0.4 stops its centre at 4.1, with 0.05 allowed for contact. The lower
  // bound shows that it walked up to the wall at all.
  EXPECT_LE(p.z, 4.5f - 0.4f + 0.05f);
  EXPECT_GT(p.z, 3.5f);
}

TEST(JoystickPlayerControllerTest, FieldsDefaultsAndMissingLinks) {
  const engine::ClassInfo* info = engine::Registry::instance().find("JoystickPlayerController");
  ASSERT_NE(info, nullptr);
  std::vector<std::string> names;
  for (auto& f : info->fields) names.push_back(f.name);
  // The comparison includes the order, so adding, renaming or moving a described field breaks this
  // test.
  EXPECT_EQ(names, (std::vector<std::string>{"joystick", "kAngleLerpFactor", "moveSpeed", "_speed", "m_animator",
                                             "isbodyGardAnimation"}));
  EXPECT_EQ(engine::readField(*info->prototype, "kAngleLerpFactor"), 10.0f);
  EXPECT_EQ(engine::readField(*info->prototype, "moveSpeed"), 10.0f);

  TestWorld t;
  ASSERT_TRUE(t.load(R"({ "objects": [ { "id": "p", "name": "Hero",
      "components": { "JoystickPlayerController": {} } } ] })")
                  .empty());
  // Several frames run to show that both missing links share one line that is not repeated, and
  // that the object stays where it was.
  t.frames(3);
  ASSERT_EQ(t.services.log.lines().size(), 1u);
  EXPECT_EQ(t.services.log.lines()[0],
            "JoystickPlayerController on \"Hero\": missing joystick (the Joystick that steers), an Animator on its "
            "object");
  EXPECT_EQ(t.byId("p").position(), (Vec3{}));
}

// ---- Movement ----

struct MovementRig {
  MovementRig() {
    EXPECT_TRUE(t.load(R"({ "objects": [ { "id": "m", "position": [0, 1, 0],
        "components": { "Movement": {} } } ] })")
                    .empty());
    mover = t.byId("m");
  }
  TestWorld t;
  engine::ObjectRef mover;
};

TEST(MovementTest, AdvancesOneUnitASecondWithNoTouch) {
  MovementRig rig;
  // Sixty frames of 1/60 s make one second, so z grows by 1 while x and y stay.
  rig.t.frames(60);
  expectNear(rig.mover.position(), {0, 1, 1});
  EXPECT_FLOAT_EQ(rig.mover.getComponent<game::Movement>()->touchSpeed, 0.002f);
}

TEST(MovementTest, OnlyAMovingFirstTouchShiftsSideways) {
  struct Case {
    engine::TouchPhase phase;
    float shift;
  };
  // The shift is the touch's x movement times touchSpeed, 100 times 0.002 = 0.2, with no frame
  // time in it; the y movement of 50 has no effect.
  for (const Case& c : {Case{engine::TouchPhase::Moved, 0.2f}, Case{engine::TouchPhase::Stationary, 0},
                        Case{engine::TouchPhase::Began, 0}, Case{engine::TouchPhase::Ended, 0}}) {
    // A new rig for each case, since the position adds up from frame to frame.
    MovementRig rig;
    engine::Touch first, second;
    first.phase = c.phase;
    first.deltaPosition = {100, 50};
    second.phase = engine::TouchPhase::Moved;
    second.deltaPosition = {400, 0};  // only the first touch counts
    rig.t.world.input().setTouches({first, second});
    rig.t.frames(1);
    SCOPED_TRACE(static_cast<int>(c.phase));
    expectNear(rig.mover.position(), {c.shift, 1, testing_support::kFrame});
    // The first touch is recorded whatever its phase, even when it shifts nothing.
    EXPECT_EQ(rig.mover.getComponent<game::Movement>()->touch.phase, c.phase);
  }
}

}  // namespace
