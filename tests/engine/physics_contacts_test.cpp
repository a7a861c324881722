// Trigger and collision reports of the physics world.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics_fixture.h"

namespace {

using namespace engine;
using namespace engine::physics;

using namespace physics_fixture;

std::string kindName(ContactKind k) {
  switch (k) {
    case ContactKind::TriggerBegin: return "TriggerBegin";
    case ContactKind::TriggerStay: return "TriggerStay";
    case ContactKind::TriggerEnd: return "TriggerEnd";
    case ContactKind::CollisionBegin: return "CollisionBegin";
  }
  return "?";
}

std::string show(const std::vector<ContactEvent>& ev) {
  std::string s;
  for (const ContactEvent& e : ev) s += kindName(e.kind) + "(" + std::to_string(e.a) + "," + std::to_string(e.b) + ") ";
  return s;
}

class PhysicsContacts : public ::testing::Test {
 protected:
  PhysicsWorld world;
  void place(ProxyId id, Vec3 p) { world.setPose(id, p, Quat{}, Vec3::one()); }
  std::vector<ContactEvent> step() {
    std::vector<ContactEvent> ev;
    world.step(kDt, ev);
    return ev;
  }
  int count(ContactKind kind, int steps) {
    int n = 0;
    for (int i = 0; i < steps; ++i)
      for (const ContactEvent& e : step()) n += e.kind == kind ? 1 : 0;
    return n;
  }
};

// A body sweeps through a volume: begin on the first overlapping step only, stay on the
// later ones, end on the first step apart, then silence. Covers each qualifying pairing.
TEST_F(PhysicsContacts, BeginStayEndWhileABodyPassesThrough) {
  struct Case {
    const char* name;
    ColliderDesc still;
    BodyType stillBody;
    ColliderDesc mover;
    BodyType moverBody;
  };
  const Case cases[] = {
      {"static trigger, kinematic solid", box({2, 2, 2}, true), BodyType::None, sphere(0.5f), BodyType::Kinematic},
      {"static solid, kinematic trigger", box({2, 2, 2}), BodyType::None, sphere(0.5f, true), BodyType::Kinematic},
      {"kinematic trigger, kinematic trigger", box({2, 2, 2}, true), BodyType::Kinematic, sphere(0.5f, true),
       BodyType::Kinematic},
      {"static trigger, dynamic capsule", box({2, 2, 2}, true), BodyType::None, capsule(0.5f, 1.0f),
       BodyType::Dynamic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    w.setGravity({0, 0, 0});
    w.setGroundHeight(std::nullopt);
    ProxyId still = w.add(c.still, c.stillBody);
    ProxyId mover = w.add(c.mover, c.moverBody);
    bool was = false;
    for (int k = 0; k < 14; ++k) {
      float x = -3.05f + 0.5f * static_cast<float>(k);
      w.setPose(mover, {x, 0, 0}, Quat{}, Vec3::one());
      std::vector<ContactEvent> ev;
      w.step(kDt, ev);
      bool now = std::fabs(x) < 1.5f;
      std::vector<ContactEvent> want;
      if (now && !was) want.push_back({ContactKind::TriggerBegin, still, mover});
      if (now && was) want.push_back({ContactKind::TriggerStay, still, mover});
      if (!now && was) want.push_back({ContactKind::TriggerEnd, still, mover});
      EXPECT_EQ(ev, want) << "x = " << x << ": " << show(ev);
      was = now;
    }
  }
}

TEST_F(PhysicsContacts, PairsWithoutABodyOrWithoutADynamicSolidNeverReport) {
  world.setGravity({0, 0, 0});
  ProxyId trigger = world.add(box({2, 2, 2}, true), BodyType::None);
  ProxyId trigger2 = world.add(sphere(1, true), BodyType::None);
  ProxyId solid = world.add(box({1, 1, 1}), BodyType::None);
  ProxyId kinematic = world.add(sphere(0.5f), BodyType::Kinematic);
  ProxyId kinematic2 = world.add(capsule(0.5f, 2), BodyType::Kinematic);
  for (ProxyId id : {trigger, trigger2, solid, kinematic, kinematic2}) place(id, {20, 0, 0});
  // Kinematic solids overlapping each other and a static solid: no dynamic body.
  // Statics overlapping statics: no body at all.
  world.setBodyType(kinematic, BodyType::None);
  world.setBodyType(kinematic2, BodyType::None);
  for (int i = 0; i < 3; ++i) {
    std::vector<ContactEvent> ev = step();
    EXPECT_TRUE(ev.empty()) << show(ev);
  }
  world.setBodyType(kinematic, BodyType::Kinematic);
  world.setBodyType(kinematic2, BodyType::Kinematic);
  // Now only the trigger pairs with a kinematic side report.
  std::vector<ContactEvent> want{{ContactKind::TriggerBegin, trigger, kinematic},
                                 {ContactKind::TriggerBegin, trigger, kinematic2},
                                 {ContactKind::TriggerBegin, trigger2, kinematic},
                                 {ContactKind::TriggerBegin, trigger2, kinematic2}};
  EXPECT_EQ(step(), want);
}

// Turning either side off ends the contact silently; turning it on begins it anew, even
// when both happen between the same two steps.
TEST_F(PhysicsContacts, DisablingEndsSilentlyAndReenablingBeginsAnew) {
  for (bool toggleTrigger : {false, true}) {
    SCOPED_TRACE(toggleTrigger ? "toggle the trigger" : "toggle the body");
    PhysicsWorld w;
    ProxyId pad = w.add(box({2, 0.2f, 2}, true), BodyType::None);
    ProxyId body = w.add(capsule(0.4f, 1.8f), BodyType::Dynamic);
    w.setPose(body, {0, 0.9f, 0}, Quat{}, Vec3::one());
    ProxyId toggled = toggleTrigger ? pad : body;
    auto run = [&] {
      std::vector<ContactEvent> ev;
      w.step(kDt, ev);
      return ev;
    };
    using V = std::vector<ContactEvent>;
    EXPECT_EQ(run(), (V{{ContactKind::TriggerBegin, pad, body}}));
    EXPECT_EQ(run(), (V{{ContactKind::TriggerStay, pad, body}}));
    w.setEnabled(toggled, false);
    EXPECT_FALSE(w.enabled(toggled));
    EXPECT_EQ(run(), V{});
    EXPECT_EQ(run(), V{});
    w.setEnabled(toggled, true);
    EXPECT_EQ(run(), (V{{ContactKind::TriggerBegin, pad, body}}));
    EXPECT_EQ(run(), (V{{ContactKind::TriggerStay, pad, body}}));
    w.setEnabled(toggled, false);
    w.setEnabled(toggled, true);
    EXPECT_EQ(run(), (V{{ContactKind::TriggerBegin, pad, body}}));
  }
}

TEST_F(PhysicsContacts, RemovingMidContactEndsSilentlyAndLeavesOtherPairs) {
  ProxyId pad = world.add(box({4, 0.2f, 4}, true), BodyType::None);
  ProxyId first = world.add(sphere(0.5f), BodyType::Kinematic);
  ProxyId second = world.add(sphere(0.5f), BodyType::Kinematic);
  place(second, {1, 0, 0});
  EXPECT_EQ(step().size(), 2u);
  world.remove(first);
  EXPECT_FALSE(world.contains(first));
  EXPECT_EQ(world.size(), 2u);
  EXPECT_EQ(step(), (std::vector<ContactEvent>{{ContactKind::TriggerStay, pad, second}}));
  world.remove(pad);
  EXPECT_EQ(step(), std::vector<ContactEvent>{});
  // Ids are not reused, so a stale id stays invalid.
  ProxyId fresh = world.add(sphere(0.5f, true), BodyType::None);
  EXPECT_GT(fresh, pad);
  EXPECT_THROW(place(first, {0, 0, 0}), std::invalid_argument);
  EXPECT_EQ(step(), (std::vector<ContactEvent>{{ContactKind::TriggerBegin, second, fresh}}));
}

// Objects come and go all game long: after thousands of adds and removes in a seeded
// order, every live id still finds its own proxy and every removed one is gone.
TEST_F(PhysicsContacts, IdsStayStraightThroughChurn) {
  std::mt19937 rng(99);
  std::vector<std::pair<ProxyId, float>> live;
  std::vector<ProxyId> gone;
  for (int i = 0; i < 5000; ++i) {
    if (live.empty() || rng() % 3 != 0) {
      ProxyId id = world.add(sphere(0.1f), BodyType::Kinematic);
      float x = static_cast<float>(i);
      place(id, {x, 0, 0});
      live.push_back({id, x});
    } else {
      std::size_t k = rng() % live.size();
      world.remove(live[k].first);
      gone.push_back(live[k].first);
      live[k] = live.back();
      live.pop_back();
    }
  }
  ASSERT_EQ(world.size(), live.size());
  for (const auto& [id, x] : live) ASSERT_EQ(world.position(id).x, x) << "id " << id;
  for (ProxyId id : gone) ASSERT_FALSE(world.contains(id)) << "id " << id;
  EXPECT_EQ(step(), std::vector<ContactEvent>{});
}

// Reports come sorted by the lower id, then the higher, whatever their kind and
// whichever side found the pair.
TEST_F(PhysicsContacts, ReportsAreOrderedByLowerThenHigherId) {
  world.setGravity({0, 0, 0});
  world.setGroundHeight(std::nullopt);
  ProxyId zone = world.add(box({10, 10, 10}, true), BodyType::None);   // 1
  ProxyId body = world.add(sphere(0.5f), BodyType::Dynamic);           // 2
  ProxyId probe = world.add(sphere(1.0f, true), BodyType::Kinematic);  // 3
  ProxyId wall = world.add(box({1, 1, 1}), BodyType::None);            // 4
  ProxyId other = world.add(sphere(0.5f), BodyType::Dynamic);          // 5
  place(wall, {0.9f, 0, 0});
  place(other, {-0.9f, 0, 0});
  using V = std::vector<ContactEvent>;
  V first = step();
  // body is squeezed between wall and other, touching both after the push.
  V want{{ContactKind::TriggerBegin, zone, body},    {ContactKind::TriggerBegin, zone, probe},
         {ContactKind::TriggerBegin, zone, other},   {ContactKind::TriggerBegin, body, probe},
         {ContactKind::CollisionBegin, body, wall},  {ContactKind::CollisionBegin, body, other},
         {ContactKind::TriggerBegin, probe, wall},   {ContactKind::TriggerBegin, probe, other}};
  EXPECT_EQ(first, want) << show(first);
}

// A collider switched between solid and trigger while in contact starts a new contact of
// the new kind; a trigger contact that becomes solid ends first.
TEST_F(PhysicsContacts, SwitchingBetweenSolidAndTriggerRestartsTheContact) {
  ProxyId block = world.add(box({1, 1, 1}), BodyType::None);
  ProxyId ball = world.add(sphere(0.5f), BodyType::Dynamic);
  place(block, {0, 0.5f, 0});
  place(ball, {0, 1.5f, 0});
  using V = std::vector<ContactEvent>;
  EXPECT_EQ(step(), (V{{ContactKind::CollisionBegin, block, ball}}));
  world.setDesc(block, box({1, 1, 1}, true));
  EXPECT_EQ(step(), (V{{ContactKind::TriggerBegin, block, ball}}));
  world.setDesc(block, box({1, 1, 1}));
  EXPECT_EQ(step(), (V{{ContactKind::TriggerEnd, block, ball}, {ContactKind::CollisionBegin, block, ball}}));
  EXPECT_NEAR(world.position(ball).y, 1.5f, 1e-4f);
}

TEST_F(PhysicsContacts, CollisionBeginsOncePerTouch) {
  world.setGroundHeight(std::nullopt);
  ProxyId table = world.add(box({2, 1, 2}), BodyType::None);
  ProxyId ball = world.add(sphere(0.5f), BodyType::Dynamic);
  place(table, {0, 0.5f, 0});
  place(ball, {0, 3, 0});
  // Falls, lands and rests: one report however long it rests.
  EXPECT_EQ(count(ContactKind::CollisionBegin, 200), 1);
  EXPECT_NEAR(world.position(ball).y, 1.5f, 1e-4f);
  // Lifted clear it separates; landing again is a new touch.
  place(ball, {0, 2.5f, 0});
  EXPECT_EQ(count(ContactKind::CollisionBegin, 200), 1);

  // Two dynamic bodies pressed together every step stay one touch.
  ProxyId a = world.add(sphere(0.5f), BodyType::Dynamic);
  ProxyId b = world.add(sphere(0.5f), BodyType::Dynamic);
  world.setGroundHeight(0.0f);
  place(a, {10, 0.5f, 0});
  place(b, {11.2f, 0.5f, 0});
  int begins = 0;
  for (int i = 0; i < 60; ++i) {
    place(a, world.position(a) + Vec3{0.05f, 0, 0});
    place(b, world.position(b) - Vec3{0.05f, 0, 0});
    for (const ContactEvent& e : step()) {
      if (e.kind == ContactKind::CollisionBegin && e.a == a && e.b == b) ++begins;
    }
  }
  EXPECT_EQ(begins, 1);
}

}  // namespace
