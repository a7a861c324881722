// Resting dynamic bodies sleep: their contacts stand, and whatever disturbs them wakes them.
#include <gtest/gtest.h>

#include <algorithm>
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

// Two sleeping trigger coins on a trigger pad rest for good: they report staying on every step
// however long they rest, and each way of stirring one side gives the reports it gives anywhere.
TEST(PhysicsSleep, RestingTriggerPairsReportAsUsualWhenASideIsStirred) {
  using Events = std::vector<ContactEvent>;
  struct Coins {
    PhysicsWorld w;
    ProxyId pad = 0, c = 0, d = 0;
    Events ev;
    Coins() {
      pad = w.add(box({4, 0.2f, 4}, true), BodyType::None);
      c = w.add(sphere(0.3f, true), BodyType::Dynamic);
      w.setPose(c, {0, 0.3f, 0}, Quat{}, Vec3::one());
      d = w.add(sphere(0.3f, true), BodyType::Dynamic);
      w.setPose(d, {0.4f, 0.3f, 0}, Quat{}, Vec3::one());
      run(w, ev, 50);
    }
    Events next() {
      ev.clear();
      w.step(kDt, ev);
      return ev;
    }
  };
  auto stay = [](ProxyId a, ProxyId b) { return ContactEvent{ContactKind::TriggerStay, a, b}; };
  auto begin = [](ProxyId a, ProxyId b) { return ContactEvent{ContactKind::TriggerBegin, a, b}; };
  auto end = [](ProxyId a, ProxyId b) { return ContactEvent{ContactKind::TriggerEnd, a, b}; };

  {
    Coins s;
    ASSERT_TRUE(s.w.asleep(s.c) && s.w.asleep(s.d));
    for (int i = 0; i < 20; ++i) ASSERT_EQ(s.next(), (Events{stay(1, 2), stay(1, 3), stay(2, 3)})) << "step " << i;
  }
  {
    SCOPED_TRACE("the pad is moved away and back");
    Coins s;
    s.w.setPose(s.pad, {10, 0, 0}, Quat{}, Vec3::one());
    EXPECT_EQ(s.next(), (Events{end(1, 2), end(1, 3), stay(2, 3)}));
    run(s.w, s.ev, 30);
    s.w.setPose(s.pad, {}, Quat{}, Vec3::one());
    EXPECT_EQ(s.next(), (Events{begin(1, 2), begin(1, 3), stay(2, 3)}));
  }
  {
    SCOPED_TRACE("a coin is switched off and on");
    Coins s;
    s.w.setEnabled(s.c, false);
    EXPECT_EQ(s.next(), (Events{stay(1, 3)}));
    run(s.w, s.ev, 30);
    s.w.setEnabled(s.c, true);
    EXPECT_EQ(s.next(), (Events{begin(1, 2), stay(1, 3), begin(2, 3)}));
  }
  {
    SCOPED_TRACE("the pad goes");
    Coins s;
    s.w.remove(s.pad);
    EXPECT_EQ(s.next(), (Events{stay(2, 3)}));
    EXPECT_EQ(s.next(), (Events{stay(2, 3)}));
  }
  {
    SCOPED_TRACE("a coin is launched up and away");
    Coins s;
    s.w.setVelocity(s.c, {0, 20, 0});
    Events seen;
    for (int i = 0; i < 5; ++i) {
      Events e = s.next();
      EXPECT_NE(std::find(e.begin(), e.end(), stay(1, 3)), e.end()) << "step " << i;
      seen.insert(seen.end(), e.begin(), e.end());
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), end(1, 2)), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), end(2, 3)), 1);
  }
  {
    SCOPED_TRACE("a third coin lands among them");
    Coins s;
    ProxyId e = s.w.add(sphere(0.3f, true), BodyType::Dynamic);
    s.w.setPose(e, {0.2f, 0.3f, 0.2f}, Quat{}, Vec3::one());
    EXPECT_EQ(s.next(), (Events{stay(1, 2), stay(1, 3), begin(1, e), stay(2, 3), begin(2, e), begin(3, e)}));
  }
  {
    SCOPED_TRACE("the ground rises under them");
    Coins s;
    s.w.setGroundHeight(0.05f);
    EXPECT_EQ(s.next(), (Events{stay(1, 2), stay(1, 3), stay(2, 3)}));
    EXPECT_GT(s.w.position(s.c).y, 0.3f);
  }
}

// A row of sleeping balls, each touching the next, wakes all at once when a wall moves into
// its first ball: a touch wakes the sleepers it reaches through sleepers, however long they
// have rested together.
TEST(PhysicsSleep, ARowOfSleepersWakesInTheStepItIsTouched) {
  PhysicsWorld w;
  std::vector<ContactEvent> ev;
  std::vector<ProxyId> row;
  for (int i = 0; i < 5; ++i) {
    row.push_back(w.add(sphere(0.25f), BodyType::Dynamic));
    w.setPose(row.back(), {0.5f * static_cast<float>(i), 0.25f, 0}, Quat{}, Vec3::one());
  }
  ProxyId wall = w.add(box({0.2f, 2, 2}), BodyType::Kinematic);
  w.setPose(wall, {-1, 1, 0}, Quat{}, Vec3::one());
  run(w, ev, 60);
  for (ProxyId b : row) ASSERT_TRUE(w.asleep(b));
  w.setPose(wall, {-0.3f, 1, 0}, Quat{}, Vec3::one());
  w.step(kDt, ev);
  for (ProxyId b : row) EXPECT_FALSE(w.asleep(b)) << "ball " << b;
  EXPECT_GT(w.position(row[0]).x, 0.0f);
}
