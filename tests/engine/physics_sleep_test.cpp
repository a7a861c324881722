// Resting dynamic bodies sleep: their contacts stand, and whatever disturbs them wakes them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics_fixture.h"

namespace {

using namespace engine;
using namespace engine::physics;

using namespace physics_fixture;

void run(PhysicsWorld& w, std::vector<ContactEvent>& ev, int steps) {
  for (int i = 0; i < steps; ++i) w.step(kDt, ev);
}

// A ball on a static box and a ball on the ground, a trigger pad around the second.
struct Scene {
  PhysicsWorld w;
  ProxyId table = 0, onTable = 0, onGround = 0, pad = 0;
  std::vector<ContactEvent> ev;

  Scene() {
    table = w.add(box({2, 1, 2}), BodyType::None);
    w.setPose(table, {0, 0.5f, 0}, Quat{}, Vec3::one());
    onTable = w.add(sphere(0.25f), BodyType::Dynamic);
    w.setPose(onTable, {0, 2, 0}, Quat{}, Vec3::one());
    onGround = w.add(sphere(0.25f), BodyType::Dynamic);
    w.setPose(onGround, {5, 1, 0}, Quat{}, Vec3::one());
    pad = w.add(box({2, 0.2f, 2}, true), BodyType::None);
    w.setPose(pad, {5, 0, 0}, Quat{}, Vec3::one());
    run(w, ev, 100);
    ev.clear();
  }
};

TEST(PhysicsSleep, RestingBodiesSleepAndTheirContactsStand) {
  Scene s;
  ASSERT_TRUE(s.w.asleep(s.onTable));
  ASSERT_TRUE(s.w.asleep(s.onGround));
  EXPECT_NEAR(s.w.position(s.onTable).y, 1.25f, 1e-4f);
  EXPECT_NEAR(s.w.position(s.onGround).y, 0.25f, 1e-4f);
  for (int i = 0; i < 5; ++i) {
    s.ev.clear();
    s.w.step(kDt, s.ev);
    // The pad keeps reporting the sleeping ball; the ball on the table began its touch long
    // ago and gives nothing new; no body moved.
    ASSERT_EQ(s.ev, (std::vector<ContactEvent>{{ContactKind::TriggerStay, s.onGround, s.pad}})) << "step " << i;
    ASSERT_TRUE(s.w.movedBodies().empty());
  }
}

TEST(PhysicsSleep, WhateverDisturbsASleepingBodyWakesIt) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> disturb;
    std::function<void(Scene&)> check;  // after the world has settled again
  };
  const Case cases[] = {
      {"the box under it goes",
       [](Scene& s) { s.w.remove(s.table); },
       [](Scene& s) { EXPECT_NEAR(s.w.position(s.onTable).y, 0.25f, 1e-4f); }},
      {"the box under it is switched off",
       [](Scene& s) { s.w.setEnabled(s.table, false); },
       [](Scene& s) { EXPECT_NEAR(s.w.position(s.onTable).y, 0.25f, 1e-4f); }},
      {"the ground drops",
       [](Scene& s) { s.w.setGroundHeight(-1.0f); },
       [](Scene& s) { EXPECT_NEAR(s.w.position(s.onGround).y, -0.75f, 1e-4f); }},
      {"it is lifted",
       [](Scene& s) { s.w.setPose(s.onGround, {5, 3, 0}, Quat{}, Vec3::one()); },
       [](Scene& s) { EXPECT_NEAR(s.w.position(s.onGround).y, 0.25f, 1e-4f); }},
      {"a kinematic wall walks into it",
       [](Scene& s) {
         ProxyId wall = s.w.add(box({0.2f, 2, 2}), BodyType::Kinematic);
         s.w.setPose(wall, {4.0f, 1, 0}, Quat{}, Vec3::one());
         s.w.step(kDt, s.ev);
         s.w.setPose(wall, {5.0f, 1, 0}, Quat{}, Vec3::one());
       },
       [](Scene& s) { EXPECT_NEAR(s.w.position(s.onGround).x, 5.35f, 1e-3f); }},
      {"a ball dropped onto it",
       [](Scene& s) {
         ProxyId ball = s.w.add(sphere(0.25f), BodyType::Dynamic);
         s.w.setPose(ball, {5, 2, 0}, Quat{}, Vec3::one());
         s.w.step(kDt, s.ev);
         s.w.step(kDt, s.ev);
         ASSERT_TRUE(s.w.asleep(s.onGround));  // still falling, not near yet
         for (int i = 0; i < 100; ++i) s.w.step(kDt, s.ev);
         EXPECT_NEAR(s.w.position(ball).y, 0.75f, 5e-3f);  // piles are a little soft
       },
       [](Scene& s) { EXPECT_NEAR(s.w.position(s.onGround).y, 0.25f, 1e-3f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    c.disturb(s);
    run(s.w, s.ev, 150);
    c.check(s);
  }
}

// A dynamic trigger rests on the ground plane alone: proxies coming, going or changing
// elsewhere leave it asleep, while they wake the solid bodies; a change of the ground wakes it.
TEST(PhysicsSleep, ChangesOfOtherProxiesLeaveASleepingTriggerBodyAsleep) {
  Scene s;
  ProxyId item = s.w.add(sphere(0.35f, true), BodyType::Dynamic);
  s.w.setPose(item, {-5, 0.2f, 0}, Quat{}, Vec3::one());
  run(s.w, s.ev, 50);
  ASSERT_TRUE(s.w.asleep(item));
  ASSERT_TRUE(s.w.asleep(s.onGround));
  const Vec3 rest = s.w.position(item);
  ProxyId other = s.w.add(box({1, 1, 1}), BodyType::Kinematic);
  s.w.step(kDt, s.ev);
  s.w.remove(other);
  s.w.setPose(s.table, {0, 0.5f, 3}, Quat{}, Vec3::one());
  s.w.step(kDt, s.ev);
  EXPECT_TRUE(s.w.asleep(item));
  EXPECT_FALSE(s.w.asleep(s.onGround));
  EXPECT_EQ(s.w.position(item), rest);
  s.w.setGroundHeight(-1.0f);
  run(s.w, s.ev, 100);
  EXPECT_NEAR(s.w.position(item).y, -0.65f, 1e-4f);
}

}  // namespace
