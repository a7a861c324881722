// Bodies launched as they enter physics and bodies that bounce on the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics_components.h"
#include "engine/physics_fixture.h"
#include "support/test_world.h"

namespace {

using namespace engine;
using namespace engine::physics;
using testing_support::TestWorld;

TEST(PhysicsBounce, ABouncyBodyBouncesAFewTimesSmallerEachTimeThenRests) {
  struct Case {
    float bounce;
    int bounces;
  };
  // Dropped from 3 m it lands at about 7.7 m/s: 35% gives 2.7 and 0.9 m/s, then rest.
  for (const Case& c : {Case{0, 0}, Case{0.35f, 2}}) {
    SCOPED_TRACE(c.bounce);
    PhysicsWorld w;
    ProxyId ball = w.add(physics_fixture::sphere(0.25f), BodyType::Dynamic);
    w.setPose(ball, {1, 3.25f, 2}, Quat{}, Vec3::one());
    w.setBounce(ball, c.bounce);
    std::vector<ContactEvent> ev;
    int bounces = 0;
    float lastPeak = 3.25f, height = 3.25f;
    bool rising = false;
    for (int i = 0; i < 300; ++i) {
      w.step(physics_fixture::kDt, ev);
      const float y = w.position(ball).y;
      if (!rising && w.velocity(ball).y > 0) ++bounces;
      if (rising && w.velocity(ball).y <= 0) {
        EXPECT_LT(height, lastPeak);
        lastPeak = height;
      }
      rising = w.velocity(ball).y > 0;
      height = y;
    }
    EXPECT_EQ(bounces, c.bounces);
    EXPECT_NEAR(w.position(ball).y, 0.25f, 1e-4f);
    EXPECT_EQ(w.velocity(ball), Vec3{});
    EXPECT_FLOAT_EQ(w.position(ball).x, 1);  // straight up and down
  }
  PhysicsWorld w;
  ProxyId ball = w.add(physics_fixture::sphere(0.25f), BodyType::Dynamic);
  EXPECT_THROW(w.setBounce(ball, 1.5f), std::invalid_argument);
  EXPECT_THROW(w.setBounce(ball, std::nanf("")), std::invalid_argument);
}

const char* kPrankSpot = R"({
  "name": "spot", "index": 1,
  "objects": [ { "id": "anchor", "position": [4, 3, -2] } ],
  "templates": [ { "id": "instrument", "tag": "instrument", "components": {
    "Collider": { "shape": "sphere", "radius": 0.3 },
    "Rigidbody": { "launchSpeed": 1.8, "bounce": 0.35 } } } ]
})";

// Seven copies made one per frame at one spot, as a prank's batch is: they land around it,
// apart from each other, the same way every run, and draw nothing from the game's random
// numbers.
TEST(PhysicsLaunch, CopiesMadeAtOneSpotLandSpreadAroundIt) {
  auto landings = [](float& nextRandom) {
    TestWorld t;
    EXPECT_EQ(t.load(kPrankSpot), std::vector<std::string>{});
    std::vector<ObjectRef> made;
    for (int i = 0; i < 7; ++i) {
      made.push_back(t.world.instantiate(t.byId("instrument"), t.byId("anchor").position()));
      t.frames(1);
    }
    t.seconds(3);
    std::vector<Vec3> out;
    for (ObjectRef o : made) out.push_back(o.position());
    nextRandom = t.services.random.range(0.0f, 1.0f);
    return out;
  };
  float drawn = 0;
  const std::vector<Vec3> spots = landings(drawn);
  const Vec3 spot{4, 0.3f, -2};
  for (std::size_t i = 0; i < spots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(spots[i].y, 0.3f, 1e-3f);
    const float away = std::hypot(spots[i].x - spot.x, spots[i].z - spot.z);
    EXPECT_GT(away, 0.4f);
    EXPECT_LT(away, 2.0f);
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GT(std::hypot(spots[i].x - spots[j].x, spots[i].z - spots[j].z), 0.3f) << "and " << j;
  }
  float drawnAgain = 0;
  const std::vector<Vec3> again = landings(drawnAgain);
  EXPECT_EQ(again, spots);
  EXPECT_EQ(drawn, Random(1).range(0.0f, 1.0f));
}

}  // namespace
