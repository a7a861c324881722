/*
 * Drives a BuildingController inside a small scripted scene and samples the door, body, floor and
 * smoke as the clock advances frame by frame. Two tests move an object through the trigger so that
 * real contacts reach the controller, while the other two call its contact handlers directly to
 * fix the starting time exactly. A probe on the same object stamps the player's contacts with
 * world time, and the first test measures its later deadlines from those stamps.
 */
#include <gtest/gtest.h>

#include "engine/physics_components.h"
#include "game/world_fixture.h"
#include "world/BuildingController.h"

using namespace world_fixture;
using engine::ObjectRef;
using game::BuildingController;

namespace {

// Records when the player's contacts with the building begin and end.
class WorldContactProbe : public engine::Component {
  CAPER_COMPONENT(WorldContactProbe)
  std::vector<double> begins, ends;
  void contactBegin(engine::Collider& other) override {
    // The tag filter keeps the visitor out of both lists, so an empty list means no player
    // contact, not that nothing touched the trigger.
    if (other.object().compareTag("Player")) begins.push_back(world().time());
  }
  void contactEnd(engine::Collider& other) override {
    if (other.object().compareTag("Player")) ends.push_back(world().time());
  }
};
void WorldContactProbe::describe(engine::ClassBuilder<WorldContactProbe>&) {}
CAPER_REGISTER_COMPONENT(WorldContactProbe)

constexpr Vec3 kUp{0, 5, 0};
constexpr Vec3 kDown{0, 0, 0};
constexpr float kScaleValue = 1.3f;

// Scene shared by the tests, with both movers parked ten units from the building on opposite
// sides. The body starts at height 2, which is neither the up anchor (5) nor the down anchor (0),
// so a test can tell an untouched body from one that was moved either way.
struct BuildingWorld {
  TestWorld t;
  BuildingWorld() {
    load(t, {playerObject("player", {10, 0, 0}, false),
             {{"id", "visitor"}, {"tag", "ai"}, {"position", vec({-10, 1, 0})},
              {"components", {{"Rigidbody", Json::object()}, {"Collider", {{"shape", "capsule"}}}}}},
             object("bld", {{"Collider", {{"isTrigger", true}, {"size", vec({4, 4, 4})}}},
                            {"BuildingController",
                             {{"Door", "@door"},
                              {"Building", "@body"},
                              {"Floor", "@floor"},
                              {"builsingUpPos", "@up"},
                              {"BuildingDownPos", "@down"},
                              {"SmokeFX", "@smoke"},
                              {"ScaleValue", kScaleValue}}},
                            {"WorldContactProbe", Json::object()}}),
             {{"id", "door"}, {"euler", vec({0, 180, 0})}},
             {{"id", "body"}, {"position", vec({0, 2, 0})}},
             {{"id", "floor"}},
             {{"id", "up"}, {"position", vec(kUp)}},
             {{"id", "down"}, {"position", vec(kDown)}},
             {{"id", "smoke"}, {"active", false}}});
    t.frames(3);
  }
  BuildingController& bc() { return component<BuildingController>(t, "bld"); }
  WorldContactProbe& probe() { return component<WorldContactProbe>(t, "bld"); }
  engine::Collider& playerCollider() { return component<engine::Collider>(t, "player"); }
  ObjectRef door() { return t.byId("door"); }
  ObjectRef body() { return t.byId("body"); }
  float floorScale() { return t.byId("floor").localScale().x; }
  bool smoke() { return t.byId("smoke").activeSelf(); }
  // Only x and z of the argument count; y is forced to 1, so a target of {0, 0, 0} puts the object
  // at {0, 1, 0}.
  void place(const std::string& id, Vec3 at) { t.byId(id).setPosition({at.x, 1, at.z}); }
  // Runs frames until the clock reaches `time` (the start of the next frame).
  void runUntil(double time) {
    while (t.world.time() < time - 1e-6) t.frames(1);
  }
};

void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(WorldBuilding, OpensOnEntryAndClosesOnExitWithSmoke) {
  BuildingWorld w;
  w.place("player", {0, 0, 0});
  while (w.probe().begins.empty() && w.t.world.time() < 1) w.t.frames(1);
  ASSERT_EQ(w.probe().begins.size(), 1u);
  const double enter = w.probe().begins[0];
  // The anchor was read at the contact; moving it now does not draw the body after it.
  w.t.byId("up").setPosition({0, 9, 0});

  // The small margin keeps rounding in the summed frame times from running one frame too many.
  while (w.t.world.time() < enter + 0.3 - 1e-6) {
    w.t.frames(1);
    float h = heading(w.door());
    // Going from 180 up to 300 covers 120 degrees; the long way would cover 240 and pass through
    // 0, leaving this range.
    EXPECT_TRUE(h >= 179.5f && h <= 300.5f) << "the door turns the short way, through 240: " << h;
  }
  EXPECT_NEAR(heading(w.door()), 300, 0.05);  // (0, -60, 0)
  expectNear(w.body().position(), kUp);
  // The floor overshoots to 1.6 at 0.3 s, then settles to 1.3 by 0.6 s.
  EXPECT_NEAR(w.floorScale(), 1.6f, 1e-4);
  w.runUntil(enter + 0.6);
  EXPECT_NEAR(w.floorScale(), kScaleValue, 1e-4);
  EXPECT_FALSE(w.smoke());

  w.place("player", {10, 0, 0});
  while (w.probe().ends.empty() && w.t.world.time() < enter + 2) w.t.frames(1);
  ASSERT_EQ(w.probe().ends.size(), 1u);
  const double leave = w.probe().ends[0];
  EXPECT_LT(w.floorScale(), kScaleValue) << "the floor starts back in the exit frame";
  w.runUntil(leave + 0.2);
  EXPECT_NEAR(w.floorScale(), 1.0f, 1e-4);
  // If the smoke never appears or never hides, the -1 stays and the lower-bound checks at the end
  // fail.
  double shownAt = -1, hiddenAt = -1;
  while (w.t.world.time() < leave + 1.2) {
    double now = w.t.world.time();
    bool before = w.smoke();
    w.t.frames(1);
    if (!before && w.smoke()) shownAt = now;
    if (before && !w.smoke()) hiddenAt = now;
    float h = heading(w.door());
    EXPECT_TRUE(h >= 179.5f && h <= 300.5f) << h;
    // The frame has already run, so the clock now stands at now + kFrame; from 0.3 s after the
    // exit, each sample must show the door and body at rest.
    if (now + kFrame >= leave + 0.3 - 1e-6) {
      EXPECT_NEAR(heading(w.door()), 180, 0.05);
      expectNear(w.body().position(), kDown);
    }
  }
  EXPECT_NEAR(shownAt - leave, 0.3, kFrame + 1e-6);
  EXPECT_GE(shownAt - leave, 0.3 - 1e-6);
  EXPECT_NEAR(hiddenAt - shownAt, 0.5, kFrame + 1e-6);
  EXPECT_GE(hiddenAt - shownAt, 0.5 - 1e-6);
}

TEST(WorldBuilding, OtherTagsChangeNothing) {
  BuildingWorld w;
  w.place("visitor", {0, 0, 0});
  w.t.seconds(0.5);
  w.place("visitor", {-10, 0, 0});
  // Waits past 0.8 s, when smoke started by an exit would be hidden again, before reading the
  // final state.
  w.t.seconds(1.5);
  EXPECT_NEAR(heading(w.door()), 180, 1e-3);
  expectNear(w.body().position(), {0, 2, 0});
  EXPECT_FLOAT_EQ(w.floorScale(), 1.0f);
  EXPECT_FALSE(w.smoke());
  EXPECT_TRUE(w.probe().begins.empty());
}

TEST(WorldBuilding, TwoExitsFourTenthsApartShowTheSmokeOnceFromTheFirst) {
  BuildingWorld w;
  const double first = w.t.world.time();
  w.bc().contactEnd(w.playerCollider());
  w.runUntil(first + 0.4);
  w.bc().contactEnd(w.playerCollider());
  // Shown from 0.3 to 0.8 after the first exit; the second routine's show at 0.7 finds it
  // already visible and its hide at 1.2 finds it hidden.
  while (w.t.world.time() < first + 1.5) {
    double now = w.t.world.time();
    w.t.frames(1);
    double since = now - first;
    // Samples within a frame of either switch are left unchecked, because the change may land on
    // either side of the boundary.
    if (since < 0.3 - 1e-6 || since >= 0.8 + kFrame) {
      EXPECT_FALSE(w.smoke()) << since;
    } else if (since >= 0.3 + kFrame && since < 0.8 - 1e-6) {
      EXPECT_TRUE(w.smoke()) << since;
    }
  }
}

TEST(WorldBuilding, FloorSettlesAfterItsSwellEvenWhenThePlayerLeftMeanwhile) {
  BuildingWorld w;
  const double enter = w.t.world.time();
  w.bc().contactBegin(w.playerCollider());
  w.runUntil(enter + 0.1);
  // The exit comes at 0.1 s, while the entry's swell is still running until 0.3 s. The exit's own
  // 0.2 s shrink also ends at about 0.3 s, so the settling that follows the swell has the last
  // word and leaves the floor at 1.3 instead of 1.0.
  w.bc().contactEnd(w.playerCollider());
  w.runUntil(enter + 0.6);
  EXPECT_NEAR(w.floorScale(), kScaleValue, 1e-4);
  // Both door tweens ran side by side; the exit's, started later, ends later and wins.
  EXPECT_NEAR(heading(w.door()), 180, 0.05);
}

}  // namespace
