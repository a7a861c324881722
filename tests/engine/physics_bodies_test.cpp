// Dynamic and kinematic bodies, collider shapes under scale and rotation, bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics_fixture.h"

namespace {

using namespace engine;
using namespace engine::physics;

using namespace physics_fixture;

void place(PhysicsWorld& w, ProxyId id, Vec3 p, Quat q = {}, Vec3 s = Vec3::one()) { w.setPose(id, p, q, s); }

std::vector<ContactEvent> run(PhysicsWorld& w, int steps = 1) {
  std::vector<ContactEvent> ev;
  for (int i = 0; i < steps; ++i) w.step(kDt, ev);
  return ev;
}

// Shapes fall from a height and come to rest with their lowest point on the plane, then
// hold exactly still: no jitter, no slow sinking.
TEST(PhysicsBodies, FallToRestOnTheGroundAndHoldStill) {
  struct Case {
    const char* name;
    ColliderDesc desc;
    Quat rotation;
    float ground;
    float restY;  // pose y at rest
  };
  ColliderDesc offset = sphere(0.5f);
  offset.center = {0, 1, 0};
  const Case cases[] = {
      {"box", box({1, 2, 1}), {}, 0, 1.0f},
      {"box tilted 45 degrees", box({1, 1, 1}), Quat::axisAngle({0, 0, 1}, 45), 0, std::sqrt(0.5f)},
      {"sphere on a raised ground", sphere(0.5f), {}, 2.5f, 3.0f},
      {"sphere with a centre offset", offset, {}, 0, -0.5f},
      {"capsule", capsule(0.4f, 1.8f), {}, 0, 0.9f},
      {"capsule lying down", capsule(0.4f, 1.8f), Quat::axisAngle({1, 0, 0}, 90), 0, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    w.setGroundHeight(c.ground);
    ProxyId id = w.add(c.desc, BodyType::Dynamic);
    place(w, id, {1, c.ground + 5, -2}, c.rotation);
    run(w, 100);
    Vec3 rest = w.position(id);
    EXPECT_NEAR(rest.y, c.restY, 1e-4f);
    EXPECT_FLOAT_EQ(rest.x, 1);
    EXPECT_FLOAT_EQ(rest.z, -2);
    for (int i = 0; i < 300; ++i) {
      run(w);
      ASSERT_NEAR(w.position(id).y, rest.y, 1e-6f) << "step " << i;
      ASSERT_EQ(w.velocity(id), Vec3{}) << "step " << i;
    }
  }
}

TEST(PhysicsBodies, RestOnTopOfStaticBoxes) {
  struct Case {
    const char* name;
    ColliderDesc body;
    Quat bodyRotation;
    Quat tableRotation;
    float restY;  // table top is at y = 1
  };
  const Case cases[] = {
      {"sphere", sphere(0.5f), {}, {}, 1.5f},
      {"capsule", capsule(0.4f, 1.8f), {}, {}, 1.9f},
      {"box", box({1, 1, 1}), {}, {}, 1.5f},
      {"sphere on a turned table", sphere(0.5f), {}, Quat::axisAngle({0, 1, 0}, 30), 1.5f},
      {"capsule on a turned table", capsule(0.4f, 1.8f), {}, Quat::axisAngle({0, 1, 0}, 30), 1.9f},
      {"turned box on a turned table", box({1, 1, 1}), Quat::axisAngle({0, 1, 0}, 10),
       Quat::axisAngle({0, 1, 0}, 30), 1.5f},
      {"capsule lying down", capsule(0.4f, 1.8f), Quat::axisAngle({1, 0, 0}, 90), {}, 1.4f},
      {"capsule leaning 45 degrees", capsule(0.4f, 1.8f), Quat::axisAngle({0, 0, 1}, 45),
       Quat::axisAngle({0, 1, 0}, 30), 1.4f + 0.5f * std::sqrt(0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    w.setGroundHeight(std::nullopt);
    // The table's size comes from its scale: 4 x 1 x 4.
    ProxyId table = w.add(box({1, 1, 1}), BodyType::None);
    place(w, table, {0, 0.5f, 0}, c.tableRotation, {4, 1, 4});
    ProxyId body = w.add(c.body, BodyType::Dynamic);
    place(w, body, {0.3f, 4, 0.2f}, c.bodyRotation);
    std::vector<ContactEvent> ev = run(w, 150);
    Vec3 rest = w.position(body);
    EXPECT_NEAR(rest.y, c.restY, 1e-3f);
    EXPECT_NEAR(rest.x, 0.3f, 1e-4f);
    EXPECT_NEAR(rest.z, 0.2f, 1e-4f);
    EXPECT_EQ(ev, (std::vector<ContactEvent>{{ContactKind::CollisionBegin, table, body}}));
    run(w, 200);
    EXPECT_NEAR(w.position(body).y, rest.y, 1e-5f);
  }
}

// Two boxes meeting edge across edge: only the axis across both edges separates them.
TEST(PhysicsBodies, BoxRestsEdgeAcrossEdge) {
  PhysicsWorld w;
  w.setGroundHeight(std::nullopt);
  ProxyId ridge = w.add(box({1, 1, 1}), BodyType::None);
  place(w, ridge, {0, 0, 0}, Quat::axisAngle({1, 0, 0}, 45));  // top edge along x
  ProxyId body = w.add(box({1, 1, 1}), BodyType::Dynamic);
  place(w, body, {0.1f, 3, -0.1f}, Quat::axisAngle({0, 0, 1}, 45));  // bottom edge along z
  run(w, 150);
  EXPECT_NEAR(w.position(body).y, 2 * std::sqrt(0.5f), 1e-3f);
  EXPECT_NEAR(w.position(body).x, 0.1f, 1e-4f);
}

// A body standing over the edge of a box, held by the edge alone, stays where it is:
// it neither creeps off nor sinks.
TEST(PhysicsBodies, RestOnAnEdgeWithoutCreeping) {
  for (bool asCapsule : {false, true}) {
    SCOPED_TRACE(asCapsule ? "capsule" : "sphere");
    PhysicsWorld w;
    w.setGroundHeight(std::nullopt);
    ProxyId table = w.add(box({2, 1, 2}), BodyType::None);
    place(w, table, {0, 0.5f, 0});
    // Centre 0.3 beyond the edge at x = 1: the edge holds the cap 0.4 below its centre.
    ProxyId body = w.add(asCapsule ? capsule(0.5f, 2) : sphere(0.5f), BodyType::Dynamic);
    float capDrop = asCapsule ? 0.5f : 0;
    place(w, body, {1.3f, 3, 0.5f});
    run(w, 150);
    EXPECT_NEAR(w.position(body).y, 1.4f + capDrop, 1e-3f);
    Vec3 rest = w.position(body);
    run(w, 300);
    EXPECT_NEAR(w.position(body).x, 1.3f, 1e-4f);
    EXPECT_NEAR(w.position(body).z, 0.5f, 1e-4f);
    EXPECT_NEAR(w.position(body).y, rest.y, 1e-4f);
  }
}

// The game walks the character into a wall by setting its position every step; the step
// leaves it outside the wall, touching it, with no sliding along it and one report.
TEST(PhysicsBodies, BodyWalkedIntoAWallStaysOutsideTouchingIt) {
  for (float yaw : {0.0f, 30.0f, 90.0f}) {
    for (float stride : {0.1f, 0.5f}) {
      SCOPED_TRACE("yaw " + std::to_string(yaw) + ", stride " + std::to_string(stride));
      PhysicsWorld w;
      Quat q = Quat::axisAngle({0, 1, 0}, yaw);
      Vec3 c{3, 1.5f, -1};
      Vec3 n = q.rotate({1, 0, 0}), t = q.rotate({0, 0, 1});
      ProxyId wall = w.add(box({0.4f, 3, 6}), BodyType::None);
      place(w, wall, c, q);
      ProxyId player = w.add(capsule(0.4f, 1.8f), BodyType::Dynamic);
      Vec3 start = Vec3{c.x, 0.9f, c.z} - n * 2.0f + t * 0.5f;
      place(w, player, start);
      int begins = 0;
      for (int i = 0; i < 40; ++i) {
        place(w, player, w.position(player) + n * stride);
        for (const ContactEvent& e : run(w)) begins += e.kind == ContactKind::CollisionBegin ? 1 : 0;
        Vec3 p = w.position(player);
        ASSERT_LE(dot(p - c, n), -0.6f + 1e-4f) << "inside the wall at step " << i;
        ASSERT_NEAR(dot(p - start, t), 0, 1e-4f) << "slid along the wall at step " << i;
        ASSERT_NEAR(p.y, 0.9f, 1e-4f);
        if (static_cast<float>(i + 1) * stride >= 1.5f) {  // walked far enough to reach it
          ASSERT_GE(dot(p - c, n), -0.6f - kContactTolerance) << "not touching at step " << i;
        }
      }
      EXPECT_EQ(begins, 1);
      EXPECT_EQ(w.velocity(player), Vec3{});
    }
  }
}

// Two dynamic bodies that overlap move apart by half the overlap each.
TEST(PhysicsBodies, DynamicBodiesShareTheCorrection) {
  struct Case {
    const char* name;
    ColliderDesc a, b;
    float reach;  // half width of a plus half width of b along x
    Quat bRotation = {};
  };
  const Case cases[] = {
      {"spheres", sphere(0.5f), sphere(0.3f), 0.8f},
      {"capsules", capsule(0.4f, 1.8f), capsule(0.5f, 2), 0.9f},
      {"sphere and capsule", sphere(0.5f), capsule(0.4f, 1.8f), 0.9f},
      {"boxes", box({1, 1, 1}), box({2, 1, 1}), 1.5f},
      {"box and capsule", box({1, 1, 1}), capsule(0.5f, 2), 1.0f},
      {"box and sphere", box({1, 1, 1}), sphere(0.5f), 1.0f},
      {"upright and lying capsules", capsule(0.4f, 1.8f), capsule(0.5f, 2), 0.9f, Quat::axisAngle({1, 0, 0}, 90)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    w.setGravity({0, 0, 0});
    w.setGroundHeight(std::nullopt);
    ProxyId a = w.add(c.a, BodyType::Dynamic);
    ProxyId b = w.add(c.b, BodyType::Dynamic);
    place(w, a, {1 - 0.3f, 0, 0});
    place(w, b, {1 + 0.3f, 0, 0}, c.bRotation);
    std::vector<ContactEvent> ev = run(w);
    EXPECT_NEAR(w.position(a).x, 1 - c.reach / 2, 1e-4f);
    EXPECT_NEAR(w.position(b).x, 1 + c.reach / 2, 1e-4f);
    EXPECT_NEAR(w.position(a).y, 0, 1e-5f);
    EXPECT_EQ(ev, (std::vector<ContactEvent>{{ContactKind::CollisionBegin, a, b}}));
  }
}

// A crowd dropped in a heap spreads out on the ground: nobody below the ground, nobody
// deep inside anybody else, and the same seed gives the same result.
TEST(PhysicsBodies, CrowdSettlesDeterministically) {
  auto simulate = [] {
    PhysicsWorld w;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.5f, 1.5f);
    std::vector<ProxyId> ids;
    for (int i = 0; i < 40; ++i) {
      ids.push_back(w.add(capsule(0.3f, 1.6f), BodyType::Dynamic));
      place(w, ids.back(), {u(rng), 0.8f + 0.2f * static_cast<float>(i % 5), u(rng)});
    }
    run(w, 200);
    std::vector<Vec3> out;
    for (ProxyId id : ids) out.push_back(w.position(id));
    return out;
  };
  std::vector<Vec3> p = simulate();
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_GE(p[i].y, 0.8f - 1e-4f);
    for (std::size_t j = i + 1; j < p.size(); ++j) {
      Vec3 d = p[i] - p[j];
      d.y = 0;
      EXPECT_GE(d.magnitude(), 0.6f - 0.05f) << i << " and " << j;
    }
  }
  EXPECT_EQ(simulate(), p);
}

TEST(PhysicsBodies, TriggersNeverPush) {
  PhysicsWorld w;
  w.setGravity({0, 0, 0});
  ProxyId zone = w.add(box({4, 4, 4}, true), BodyType::None);
  ProxyId probe = w.add(sphere(1, true), BodyType::Kinematic);
  ProxyId body = w.add(capsule(0.4f, 1.8f), BodyType::Dynamic);
  place(w, zone, {0, 2, 0});
  place(w, probe, {0.5f, 1, 0});
  place(w, body, {0.2f, 1, 0.1f});
  run(w, 20);
  EXPECT_EQ(w.position(body), (Vec3{0.2f, 1, 0.1f}));

  // A dynamic trigger passes through solids but still lands on the ground.
  w.setGravity({0, -9.81f, 0});
  ProxyId solid = w.add(box({2, 2, 2}), BodyType::None);
  place(w, solid, {10, 1, 0});
  ProxyId ghost = w.add(sphere(0.5f, true), BodyType::Dynamic);
  place(w, ghost, {10, 1.2f, 0});
  run(w, 100);
  EXPECT_NEAR(w.position(ghost).y, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(w.position(ghost).x, 10);
}

TEST(PhysicsBodies, KinematicBodiesMoveOnlyByPose) {
  PhysicsWorld w;
  w.setGroundHeight(std::nullopt);
  ProxyId item = w.add(sphere(0.5f), BodyType::Dynamic);
  place(w, item, {0, 10, 0});
  run(w, 10);
  EXPECT_LT(w.velocity(item).y, 0);
  w.setBodyType(item, BodyType::Kinematic);
  EXPECT_EQ(w.bodyType(item), BodyType::Kinematic);
  EXPECT_EQ(w.velocity(item), Vec3{});
  Vec3 frozen = w.position(item);
  run(w, 50);
  EXPECT_EQ(w.position(item), frozen);

  // Neither pushed out of a static solid nor by a dynamic body; the dynamic one yields.
  ProxyId wall = w.add(box({2, 2, 2}), BodyType::None);
  place(w, wall, frozen + Vec3{0.5f, 0, 0});
  ProxyId pusher = w.add(sphere(0.5f), BodyType::Dynamic);
  w.setGravity({0, 0, 0});
  place(w, pusher, frozen - Vec3{0.6f, 0, 0});
  run(w, 5);
  EXPECT_EQ(w.position(item), frozen);
  EXPECT_NEAR(w.position(pusher).x, frozen.x - 1, 1e-4f);

  // Back to dynamic: it starts again from rest.
  w.setGravity({0, -9.81f, 0});
  w.remove(wall);
  w.setBodyType(item, BodyType::Dynamic);
  run(w);
  EXPECT_NEAR(w.velocity(item).y, -9.81f * kDt, 1e-6f);
  EXPECT_NEAR(w.position(item).y, frozen.y - 9.81f * kDt * kDt, 1e-5f);
}

// A resting body comes back to the same spot step after step, so the step reuses the answers
// of its queries; a resting body re-placed where it stands (grown, or turned) must still be
// pushed out as its new shape asks.
TEST(PhysicsBodies, ABodyReshapedWhereItRestsIsPushedOutAnew) {
  struct Case {
    const char* name;
    ColliderDesc desc;
    Quat rotation;
    Vec3 scale;
    float restY;  // its height at rest afterwards, on a table whose top is at 1
  };
  // Within the margin its pairs are kept by, so the pair and what it remembers stay.
  const Case cases[] = {
      {"a sphere grown by a fifth", sphere(0.5f), {}, {1.2f, 1.2f, 1.2f}, 1.6f},
      {"a box tilted by 5 degrees", box({1, 1, 1}), Quat::axisAngle({0, 0, 1}, 5), Vec3::one(), 1.54168f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    ProxyId table = w.add(box({4, 1, 1}), BodyType::None);
    place(w, table, {0, 0.5f, 0});
    ProxyId body = w.add(c.desc, BodyType::Dynamic);
    place(w, body, {1.5f, 1.5f, 0});
    run(w, 20);
    ASSERT_NEAR(w.position(body).y, 1.5f, 1e-4f);
    place(w, body, w.position(body), c.rotation, c.scale);
    run(w, 100);
    EXPECT_NEAR(w.position(body).y, c.restY, 1e-3f);
  }
}

// Scale and rotation shape the collider: a tiny probe just inside and just outside each
// expected boundary.
TEST(PhysicsShapes, ScaleAndRotationShapeTheCollider) {
  struct Case {
    const char* name;
    ColliderDesc desc;
    Quat rotation;
    Vec3 scale;
    Vec3 probe;
    bool inside;
  };
  ColliderDesc shifted = box({1, 1, 1});
  shifted.center = {0.5f, 0, 0};
  const Quat yaw90 = Quat::axisAngle({0, 1, 0}, 90);
  const Quat roll90 = Quat::axisAngle({0, 0, 1}, 90);
  const Case cases[] = {
      // Box: size and centre scale per axis, x spans [0, 2].
      {"box far end", shifted, {}, {2, 1, 1}, {1.95f, 0, 0}, true},
      {"box past far end", shifted, {}, {2, 1, 1}, {2.05f, 0, 0}, false},
      {"box past near end", shifted, {}, {2, 1, 1}, {-0.05f, 0, 0}, false},
      {"box top", shifted, {}, {2, 1, 1}, {1, 0.45f, 0}, true},
      {"box above top", shifted, {}, {2, 1, 1}, {1, 0.55f, 0}, false},
      {"mirrored box", shifted, {}, {-2, 1, 1}, {-1.95f, 0, 0}, true},
      {"mirrored box, other side", shifted, {}, {-2, 1, 1}, {0.5f, 0, 0}, false},
      {"turned box along z", box({4, 1, 1}), yaw90, Vec3::one(), {0, 0, 1.9f}, true},
      {"turned box not along x", box({4, 1, 1}), yaw90, Vec3::one(), {1.9f, 0, 0}, false},
      {"turned box corner region", box({2, 1, 2}), Quat::axisAngle({0, 1, 0}, 45), Vec3::one(), {1.1f, 0, 1.1f},
       false},
      {"turned box diagonal", box({2, 1, 2}), Quat::axisAngle({0, 1, 0}, 45), Vec3::one(), {1.35f, 0, 0}, true},
      // Sphere: radius by the largest |scale| component, in every direction.
      {"sphere stretched in y, along x", sphere(0.5f), {}, {1, 3, 1}, {1.45f, 0, 0}, true},
      {"sphere stretched in y, past", sphere(0.5f), {}, {1, 3, 1}, {1.55f, 0, 0}, false},
      {"sphere mirrored", sphere(0.5f), {}, {-1, 0.5f, 2}, {0.95f, 0, 0}, true},
      {"sphere mirrored, past", sphere(0.5f), {}, {-1, 0.5f, 2}, {0, 1.05f, 0}, false},
      // Capsule: radius by max(|sx|, |sz|), height by |sy|.
      {"capsule tall, top", capsule(0.5f, 2), {}, {1, 3, 1}, {0, 2.95f, 0}, true},
      {"capsule tall, above", capsule(0.5f, 2), {}, {1, 3, 1}, {0, 3.05f, 0}, false},
      {"capsule tall, side", capsule(0.5f, 2), {}, {1, 3, 1}, {0.55f, 0, 0}, false},
      {"capsule wide", capsule(0.5f, 2), {}, {1, 1, 3}, {0, 0, 1.45f}, true},
      {"capsule wide, top", capsule(0.5f, 2), {}, {1, 1, 3}, {0, 1.45f, 0}, true},
      {"capsule wide, above", capsule(0.5f, 2), {}, {1, 1, 3}, {0, 1.55f, 0}, false},
      {"capsule lying along x", capsule(0.5f, 4), roll90, Vec3::one(), {1.95f, 0, 0}, true},
      {"capsule lying, above", capsule(0.5f, 4), roll90, Vec3::one(), {0, 1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    ColliderDesc desc = c.desc;
    desc.isTrigger = true;
    ProxyId shape = w.add(desc, BodyType::None);
    place(w, shape, {5, 1, 5}, c.rotation, c.scale);
    ProxyId probe = w.add(sphere(0.01f), BodyType::Kinematic);
    place(w, probe, Vec3{5, 1, 5} + c.probe);
    std::vector<ContactEvent> ev = run(w);
    EXPECT_EQ(ev.size(), c.inside ? 1u : 0u);
  }
}

TEST(PhysicsWorldErrors, BadInputIsRejectedWithWhereAndWhat) {
  PhysicsWorld w;
  ProxyId id = w.add(sphere(0.5f), BodyType::Dynamic);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* expected;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"PhysicsWorld::setPose: no proxy with id 99", [&] { place(w, 99, {}); }},
      {"PhysicsWorld::remove: no proxy with id 99", [&] { w.remove(99); }},
      {"PhysicsWorld::position: no proxy with id 0", [&] { w.position(0); }},
      {"PhysicsWorld::add: collider radius must be finite and >= 0", [&] { w.add(sphere(-1), BodyType::None); }},
      {"PhysicsWorld::add: box size must be finite and >= 0", [&] { w.add(box({1, nan, 1}), BodyType::None); }},
      {"PhysicsWorld::add: unknown collider shape 7",
       [&] {
         ColliderDesc d;
         d.shape = static_cast<Shape>(7);
         w.add(d, BodyType::None);
       }},
      {"PhysicsWorld::add: unknown body type 9", [&] { w.add(sphere(1), static_cast<BodyType>(9)); }},
      {"PhysicsWorld::setDesc: capsule height must be finite and >= 0", [&] { w.setDesc(id, capsule(1, inf)); }},
      {"PhysicsWorld::setPose: position must be finite", [&] { place(w, id, {0, nan, 0}); }},
      {"PhysicsWorld::setPose: rotation must be a finite, non-zero quaternion",
       [&] { place(w, id, {}, Quat{0, 0, 0, 0}); }},
      {"PhysicsWorld::setPose: scale must be finite", [&] { place(w, id, {}, {}, {1, inf, 1}); }},
      {"PhysicsWorld::setPose: proxy 1 would reach beyond the range of float",
       [&] { place(w, id, {3e38f, 0, 0}, {}, {1e38f, 1e38f, 1e38f}); }},
      // A move under the rotation and scale held, to a finite position the shape cannot reach.
      {"PhysicsWorld::setPose: proxy 1 would reach beyond the range of float",
       [&] {
         place(w, id, {}, {}, {1e38f, 1e38f, 1e38f});
         place(w, id, {3.3e38f, 0, 0}, {}, {1e38f, 1e38f, 1e38f});
       }},
      {"PhysicsWorld::setPose: position must be finite",
       [&] { place(w, id, {inf, 0, 0}, {}, {1e38f, 1e38f, 1e38f}); }},
      {"PhysicsWorld::step: dt must be finite and >= 0", [&] { run(w); std::vector<ContactEvent> e; w.step(-1, e); }},
      {"PhysicsWorld::setGroundHeight: height must be finite", [&] { w.setGroundHeight(nan); }},
      {"PhysicsWorld::setGravity: gravity must be finite", [&] { w.setGravity({0, inf, 0}); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for: " << c.expected;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  // Rejected calls leave the proxy as it was.
  EXPECT_EQ(w.desc(id).shape, Shape::Sphere);
  EXPECT_EQ(w.size(), 1u);
  // A rotation whose squared length overflows is still a finite, non-zero quaternion.
  EXPECT_NO_THROW(place(w, id, {1, 2, 3}, Quat{1e20f, 0, 1e20f, 0}));
  EXPECT_EQ(w.position(id), (Vec3{1, 2, 3}));
}

}  // namespace
