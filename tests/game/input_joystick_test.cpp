/*
 * Checks the on-screen joystick, mostly by calling its pointer handlers through JoystickRig, and
 * once by sending a finger through the touch tracker and world frames. The first reported movement
 * of pointer 0 places the base under the finger; later movements shift the knob and set the axes.
 * The steering tests therefore spend one drag on placing the base and measure from the next one.
 * The last tests cover reading and writing the touch record as a field, and a joystick without
 * images.
 */
#include <gtest/gtest.h>

#include "engine/registry.h"
#include "engine/ui/touch_tracker.h"
#include "engine/ui/ui_system.h"
#include "input/Joystick.h"
#include "input_fixture.h"

using engine::Vec2;
using engine::Vec3;
using input_fixture::JoystickRig;

namespace {

TEST(JoystickTest, StartHidesAndAPressThatDoesNotMoveOnlyLogs) {
  JoystickRig rig;
  EXPECT_FALSE(rig.circle.activeSelf());
  EXPECT_FALSE(rig.dot.activeSelf());

  // Emptied so that the exact comparison below sees only what the press adds.
  rig.t.services.log.clear();
  rig.press(0, {300, 400});
  EXPECT_EQ(rig.t.services.log.lines(), std::vector<std::string>{"pointerDown"});
  EXPECT_FALSE(rig.stick->IsTouched);
  EXPECT_FALSE(rig.circle.activeSelf());
  EXPECT_FALSE(rig.dot.activeSelf());

  // A press that reports movement steers at once, and still logs.
  rig.press(0, {300, 400}, {5, 0});
  EXPECT_EQ(rig.t.services.log.lines().size(), 2u);
  EXPECT_TRUE(rig.stick->IsTouched);
}

// The press at (100, 100) reports no movement, so it must not fix the base there. The second drag
// lies (30, 40) from the base, a distance of 50 pixels, and gives axes of 0.6 and 0.8 although
// maxRadius is 100.
TEST(JoystickTest, BaseGoesWhereTheFingerIsAtTheFirstMovementAndTheKnobFollows) {
  JoystickRig rig;
  rig.press(0, {100, 100});
  rig.drag(0, {300, 400});
  EXPECT_TRUE(rig.stick->IsTouched);
  EXPECT_TRUE(rig.circle.activeSelf());
  EXPECT_TRUE(rig.dot.activeSelf());
  EXPECT_EQ(rig.circle.position(), (Vec3{300, 400, 0}));
  EXPECT_EQ(rig.dot.position(), (Vec3{300, 400, 0}));
  EXPECT_FLOAT_EQ(rig.stick->Horizontal, 0);
  EXPECT_FLOAT_EQ(rig.stick->Vertical, 0);

  rig.drag(0, {330, 440});
  EXPECT_EQ(rig.circle.position(), (Vec3{300, 400, 0}));  // the base stays put
  // The knob is a child of the base, so its local position is the finger's offset, (330, 440)
  // minus (300, 400). That equals screen pixels only because the base has scale 1 here.
  EXPECT_EQ(rig.dot.localPosition(), (Vec3{30, 40, 0}));
  EXPECT_FLOAT_EQ(rig.stick->Horizontal, 0.6f);
  EXPECT_FLOAT_EQ(rig.stick->Vertical, 0.8f);
  EXPECT_EQ(rig.stick->moveDirection, (Vec2{rig.stick->Horizontal, rig.stick->Vertical}));
  EXPECT_EQ(rig.stick->touchPosition, (Vec2{330, 440}));
  EXPECT_EQ(rig.stick->oneTouch.position, (Vec2{330, 440}));

  // A drag event that reports no movement changes nothing.
  rig.drag(0, {500, 500}, {0, 0});
  EXPECT_FLOAT_EQ(rig.stick->Horizontal, 0.6f);
  EXPECT_EQ(rig.stick->touchPosition, (Vec2{330, 440}));
}

TEST(JoystickTest, OnlyPointerZeroSteersButAnyReleaseLetsGo) {
  JoystickRig rig;
  rig.drag(0, {300, 400});
  rig.drag(0, {330, 440});
  rig.drag(1, {390, 400});  // a second finger's drag is ignored
  EXPECT_FLOAT_EQ(rig.stick->Horizontal, 0.6f);
  EXPECT_EQ(rig.dot.localPosition(), (Vec3{30, 40, 0}));

  // Pointer 0 reads the frame's first touch, whichever finger that is, not its own position.
  rig.touchesAt({300, 350});
  // The first touch is 50 pixels straight below the base, hence axes of (0, -1). The event's own
  // position would have steered to the right instead.
  rig.stick->pointerDrag({0, {390, 400}, {1, 0}});
  EXPECT_FLOAT_EQ(rig.stick->Horizontal, 0);
  EXPECT_FLOAT_EQ(rig.stick->Vertical, -1);

  // Pointer 1 was refused as a steering finger, yet its release ends the steering of pointer 0.
  rig.release(1);
  EXPECT_FALSE(rig.stick->IsTouched);
  EXPECT_FALSE(rig.circle.activeSelf());
  EXPECT_FALSE(rig.dot.activeSelf());
  // The axes keep their last values after a release.
  EXPECT_FLOAT_EQ(rig.stick->Horizontal, 0);
  EXPECT_FLOAT_EQ(rig.stick->Vertical, -1);
  EXPECT_EQ(rig.stick->moveDirection, (Vec2{0, -1}));

  // The first finger's next movement places the base afresh.
  rig.drag(0, {700, 900});
  EXPECT_TRUE(rig.stick->IsTouched);
  EXPECT_EQ(rig.circle.position(), (Vec3{700, 900, 0}));
  EXPECT_FLOAT_EQ(rig.stick->Vertical, 0);
}

// showJoystick affects only what is drawn: the base must still be placed while inactive, because
// the axes are measured from it.
TEST(JoystickTest, HiddenJoystickIsStillPlacedAndSteers) {
  JoystickRig rig(100, false);
  rig.drag(0, {300, 400});
  rig.drag(0, {350, 400});
  EXPECT_TRUE(rig.stick->IsTouched);
  EXPECT_FALSE(rig.circle.activeSelf());
  EXPECT_FALSE(rig.dot.activeSelf());
  EXPECT_EQ(rig.circle.position(), (Vec3{300, 400, 0}));
  EXPECT_FLOAT_EQ(rig.stick->Horizontal, 1);
}

// Each case places the base at (300, 400) and then drags once to fingerOffset from it. knobLocal
// and axes are separate expectations because they differ in unit once the base is scaled.
struct RadiusCase {
  const char* name;
  float maxRadius;
  float circleScale;
  Vec2 fingerOffset;  // from the base's centre, screen pixels
  Vec3 knobLocal;     // expected, in the base's own units
  Vec2 axes;
};

// GoogleTest finds this overload by argument lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const RadiusCase& c, std::ostream* os) { *os << c.name; }

class JoystickRadiusTest : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(JoystickRadiusTest, KnobStaysWithinMaxRadius) {
  const RadiusCase& c = GetParam();
  JoystickRig rig(c.maxRadius, true, c.circleScale);
  rig.drag(0, {300, 400});
  // The exact comparison also catches a division of zero by zero, since NaN equals nothing.
  EXPECT_EQ(rig.stick->Horizontal, 0);  // the first drag puts the knob on the base's centre
  EXPECT_EQ(rig.stick->Vertical, 0);
  rig.drag(0, {300 + c.fingerOffset.x, 400 + c.fingerOffset.y});
  const Vec3 local = rig.dot.localPosition();
  EXPECT_NEAR(local.x, c.knobLocal.x, 1e-4);
  EXPECT_NEAR(local.y, c.knobLocal.y, 1e-4);
  EXPECT_EQ(local.z, 0);
  EXPECT_NEAR(rig.stick->Horizontal, c.axes.x, 1e-5);
  EXPECT_NEAR(rig.stick->Vertical, c.axes.y, 1e-5);
}

// For a far finger the offset is shortened along its own direction: (-600, 800) is 1000 long, so
// radius 50 scales it by 0.05 to (-30, 40). With scale 2, a finger 600 pixels away is 300 base
// units away and is cut to 50, which is 100 pixels on screen and gives an axis of 2. The lambda
// turns the names into test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickRadiusTest,
    ::testing::Values(
        RadiusCase{"ZeroRadiusPinsTheKnob", 0, 1, {30, 40}, {0, 0, 0}, {0, 0}},
        RadiusCase{"ExactlyAtTheRadiusIsKept", 50, 1, {30, 40}, {30, 40, 0}, {0.6f, 0.8f}},
        RadiusCase{"InsideTheRadiusIsKept", 100, 1, {-30, 40}, {-30, 40, 0}, {-0.6f, 0.8f}},
        RadiusCase{"FarAwayRestsOnTheCircle", 50, 1, {-600, 800}, {-30, 40, 0}, {-0.6f, 0.8f}},
        // The radius is in the base's units; the axes measure screen pixels.
        RadiusCase{"ScaledBaseMeasuresRadiusInItsOwnUnits", 50, 2, {600, 0}, {50, 0, 0}, {2, 0}}),
    [](const ::testing::TestParamInfo<RadiusCase>& p) { return std::string(p.param.name); });

// The second far drag goes straight up from the base, and the knob follows at once to (300, 450).
// Its place depends on the current finger and the base, not on where the knob was before.
TEST(JoystickTest, DragsFarAwayKeepTheLargestLengthWhileTheDirectionFollows) {
  JoystickRig rig(50);
  rig.drag(0, {300, 400});
  rig.drag(0, {1000, 400});
  EXPECT_NEAR(rig.stick->Horizontal, 1, 1e-5);
  rig.drag(0, {300, 1200});
  EXPECT_NEAR(rig.stick->Horizontal, 0, 1e-5);
  EXPECT_NEAR(rig.stick->Vertical, 1, 1e-5);
  EXPECT_EQ(rig.dot.position(), (Vec3{300, 450, 0}));
}

TEST(JoystickTest, FingerThroughTheScreenRouting) {
  JoystickRig rig;
  engine::TouchTracker fingers;
  // The flush comes first so that the frame already sees the finger's latest state.
  auto frame = [&] {
    fingers.flush(rig.t.world);
    rig.t.frames(1);
  };
  rig.t.services.log.clear();
  fingers.down(7, {500, 500});
  frame();
  EXPECT_EQ(rig.t.services.log.lines(), std::vector<std::string>{"pointerDown"});
  EXPECT_FALSE(rig.stick->IsTouched);

  // The base appears at (540, 530), not at the press point (500, 500), because the press carried
  // no movement. The next move is (40, 30) further, which gives 0.8 and 0.6.
  fingers.move(7, {540, 530});
  frame();
  EXPECT_TRUE(rig.stick->IsTouched);
  EXPECT_EQ(rig.circle.position(), (Vec3{540, 530, 0}));

  fingers.move(7, {580, 560});
  frame();
  EXPECT_FLOAT_EQ(rig.stick->Horizontal, 0.8f);
  EXPECT_FLOAT_EQ(rig.stick->Vertical, 0.6f);

  // A resting finger sends nothing: the axes hold.
  frame();
  EXPECT_TRUE(rig.stick->IsTouched);
  EXPECT_FLOAT_EQ(rig.stick->Horizontal, 0.8f);

  fingers.up(7, {580, 560});
  frame();
  EXPECT_FALSE(rig.stick->IsTouched);
  EXPECT_FALSE(rig.circle.activeSelf());
  EXPECT_FLOAT_EQ(rig.stick->Horizontal, 0.8f);
}

TEST(JoystickTest, TouchRecordFieldReadsAndRejectsBadValues) {
  JoystickRig rig;
  rig.drag(0, {300, 400});
  // deltaPosition is zero although the drag event reported (1, 0): the record holds the frame's
  // touch, not the event.
  EXPECT_EQ(engine::readField(*rig.stick, "oneTouch"),
            engine::Json::parse(R"({"fingerId": 0, "position": [300, 400], "deltaPosition": [0, 0],
                                    "phase": "moved"})"));
  // writeField returns an empty string on success and a message otherwise. A record with some keys
  // left out is accepted; an unknown phase or key is refused by name.
  EXPECT_EQ(engine::writeField(*rig.stick, "oneTouch", engine::Json::parse(R"({"phase": "stationary"})")), "");
  EXPECT_EQ(rig.stick->oneTouch.phase, engine::TouchPhase::Stationary);
  EXPECT_NE(engine::writeField(*rig.stick, "oneTouch", engine::Json::parse(R"({"phase": "held"})")).find("phase"),
            std::string::npos);
  EXPECT_NE(engine::writeField(*rig.stick, "oneTouch", engine::Json::parse(R"({"pos": [1, 2]})")).find("\"pos\""),
            std::string::npos);

  testing_support::TestWorld t;
  // 4000000000 is above 2147483647, the largest signed 32-bit value, so loading must report it
  // rather than wrap it.
  const auto errors = t.load(R"({ "objects": [ { "id": "pad",
      "components": { "Joystick": { "oneTouch": { "fingerId": 4000000000 } } } } ] })");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("fingerId"), std::string::npos) << errors[0];
}

TEST(JoystickTest, MissingImagesAreReportedAndHarmless) {
  testing_support::TestWorld t;
  // Absent links are no load error; they are logged as one line once a frame has run.
  ASSERT_TRUE(t.load(R"({ "objects": [ { "id": "pad", "name": "Pad", "components": { "Joystick": {} } } ] })").empty());
  t.frames(1);
  ASSERT_EQ(t.services.log.lines().size(), 1u);
  EXPECT_EQ(t.services.log.lines()[0], "Joystick on \"Pad\": missing circle (the base image), dot (the knob image)");
  auto* stick = t.byId("pad").getComponent<game::Joystick>();
  stick->pointerDrag({0, {1, 1}, {1, 0}});
  stick->pointerUp({0, {}, {}});
  EXPECT_FALSE(stick->IsTouched);
}

}  // namespace
