#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/ui/elements.h"
#include "engine/ui/touch_tracker.h"
#include "support/test_world.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// One reported touch, written compactly: finger id, phase, position, delta.
std::string show(const Touch& t) {
  static const char* phases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
  auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
  return std::to_string(t.fingerId) + " " + phases[static_cast<int>(t.phase)] + " " + n(t.position.x) + "," +
         n(t.position.y) + " d" + n(t.deltaPosition.x) + "," + n(t.deltaPosition.y);
}

struct Frames {
  TestWorld t;
  TouchTracker tracker;
  std::vector<std::string> next() {
    tracker.flush(t.world);
    t.frames(1);
    std::vector<std::string> out;
    for (const Touch& touch : t.world.input().touches()) out.push_back(show(touch));
    return out;
  }
};

using Lines = std::vector<std::string>;

TEST(UiTouchTrackerTest, PhasesFingerIdsAndOrder) {
  Frames f;
  TouchTracker& tr = f.tracker;
  tr.down(1017, {10, 10});
  EXPECT_EQ(f.next(), (Lines{"0 Began 10,10 d0,0"}));
  tr.move(1017, {12, 10});
  tr.move(1017, {15, 10});
  tr.down(77, {500, 500});
  tr.move(4242, {1, 1});  // not down: ignored
  tr.up(4243, {1, 1});
  EXPECT_EQ(f.next(), (Lines{"0 Moved 15,10 d5,0", "1 Began 500,500 d0,0"}));
  EXPECT_EQ(f.next(), (Lines{"0 Stationary 15,10 d0,0", "1 Stationary 500,500 d0,0"}));

  // The oldest finger lifts: the one still down comes first. Its id stays taken until its end
  // is reported, so a new finger in that frame gets the next free one.
  tr.move(1017, {20, 10});
  tr.up(1017, {20, 12});
  tr.down(9, {300, 300});
  EXPECT_EQ(f.next(), (Lines{"1 Stationary 500,500 d0,0", "2 Began 300,300 d0,0", "0 Ended 20,12 d5,2"}));
  EXPECT_EQ(f.tracker.fingerCount(), 2);

  // Id 0 is free again; a finger down and up between two frames is Began, then Ended.
  tr.down(1017, {40, 40});
  tr.up(1017, {41, 40});
  tr.cancel(77, {500, 501});
  EXPECT_EQ(f.next(), (Lines{"2 Stationary 300,300 d0,0", "0 Began 41,40 d0,0", "1 Canceled 500,501 d0,1"}));
  EXPECT_EQ(f.next(), (Lines{"2 Stationary 300,300 d0,0", "0 Ended 41,40 d0,0"}));
  tr.up(9, {300, 300});
  EXPECT_EQ(f.next(), (Lines{"2 Ended 300,300 d0,0"}));
  EXPECT_EQ(f.next(), Lines{});
  EXPECT_EQ(f.tracker.fingerCount(), 0);
}

class TapCounter : public Component {
  CAPER_COMPONENT(TapCounter)
  std::vector<int> downs;
  int taps = 0;
  void pointerDown(const PointerEvent& e) override { downs.push_back(e.pointerId); }
  void tap() override { ++taps; }
};
void TapCounter::describe(ClassBuilder<TapCounter>&) {}
CAPER_REGISTER_COMPONENT(TapCounter)

TEST(UiTouchTrackerTest, FingerEventsReachTheElementsWithFingerIds) {
  Frames f;
  ASSERT_EQ(f.t.load(R"({ "objects": [ { "id": "c", "components": { "Canvas": {} } },
      { "id": "b", "parent": "c", "components": { "UiRect": { "size": [200, 200] }, "TapCounter": {} } } ] })"),
            std::vector<std::string>{});
  auto* counter = f.t.byId("b").getComponent<TapCounter>();
  f.next();  // first layout: the element is centred at (540, 960)
  f.tracker.down(500, {0, 0});
  f.tracker.down(501, {540, 960});
  f.tracker.up(501, {560, 940});
  f.next();
  EXPECT_EQ(counter->downs, std::vector<int>{1});
  EXPECT_EQ(counter->taps, 1);
}

TEST(UiTouchTrackerTest, ViewPointsMapToCanvasPixels) {
  // A 390 x 844 view showing a 1080-wide canvas: y flips, everything scales by 1080 / 390.
  Vec2 size = canvasSize({390, 844}, 1080);
  EXPECT_FLOAT_EQ(size.x, 1080);
  EXPECT_NEAR(size.y, 2337.23f, 0.01f);
  Vec2 p = canvasPoint({195, 844}, {390, 844}, 1080);
  EXPECT_FLOAT_EQ(p.x, 540);
  EXPECT_FLOAT_EQ(p.y, 0);
  EXPECT_NEAR(canvasPoint({0, 0}, {390, 844}, 1080).y, size.y, 0.01f);
  EXPECT_THROW(canvasPoint({0, 0}, {0, 844}, 1080), std::invalid_argument);
  EXPECT_THROW(canvasSize({390, 844}, -1), std::invalid_argument);
}

TEST(UiTouchTrackerTest, PositionsThatAreNotFiniteAreIgnoredAndFarOnesClamped) {
  const float nan = std::nanf(""), inf = INFINITY;
  Frames f;
  TouchTracker& tr = f.tracker;
  tr.down(1, {nan, 10});  // presses nothing
  tr.down(2, {-inf, 10});
  EXPECT_EQ(f.next(), Lines{});
  tr.down(3, {100, 3e38f});
  EXPECT_EQ(f.next(), (Lines{"0 Began 100,100000 d0,0"}));
  tr.move(3, {inf, nan});  // ignored: the finger stays where it was
  EXPECT_EQ(f.next(), (Lines{"0 Stationary 100,100000 d0,0"}));
  tr.move(3, {-3e38f, 50});
  EXPECT_EQ(f.next(), (Lines{"0 Moved -100000,50 d-100100,-99950"}));
  tr.up(3, {nan, nan});  // still lifts, where it was last seen
  EXPECT_EQ(f.next(), (Lines{"0 Ended -100000,50 d0,0"}));
  EXPECT_EQ(tr.fingerCount(), 0);
}

}  // namespace
