// Shape queries: the distance-only query gives the same bits as the full separation; a placement
// that fails leaves the old one as it was.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "physics/shapes.h"
#include "physics_fixture.h"

namespace {

using engine::Quat;
using engine::Vec3;
using engine::physics::ColliderDesc;
using engine::physics::Shape;
using engine::physics::detail::distanceBetween;
using engine::physics::detail::Placement;
using engine::physics::detail::placeInto;
using engine::physics::detail::separation;
using physics_fixture::box;
using physics_fixture::capsule;
using physics_fixture::sphere;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Random poses near each other, so that every case of each query comes up: apart, touching,
// a centre inside a box, upright and tilted capsules, turned boxes.
struct Poser {
  std::mt19937 rng{12345};
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  Vec3 near() { return {uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f)}; }
  Quat turn() {
    switch (rng() % 3) {
      case 0: return Quat{};
      case 1: return Quat::axisAngle({0, 1, 0}, uniform(0, 360));
      default: return Quat::axisAngle(Vec3{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)} + Vec3{0, 0.01f, 0}, uniform(0, 360));
    }
  }
  Placement place(const ColliderDesc& d) {
    Placement p;
    EXPECT_TRUE(placeInto(p, d, near(), turn(), Vec3{1, 1, 1}));
    return p;
  }
};

TEST(PhysicsShapes, DistanceOnlyQueryGivesTheSeparationsDistanceBitForBit) {
  const ColliderDesc kinds[] = {box({1, 0.5f, 2}), box({0.2f, 3, 0.2f}), sphere(0.4f), sphere(0.05f),
                                capsule(0.3f, 1.8f), capsule(0.5f, 0.8f)};
  Poser poser;
  int penetrating = 0;
  for (int round = 0; round < 400; ++round) {
    for (const ColliderDesc& da : kinds) {
      for (const ColliderDesc& db : kinds) {
        const Placement a = poser.place(da);
        const Placement b = poser.place(db);
        const float full = separation(a.shape, b.shape).distance;
        ASSERT_EQ(bits(distanceBetween(a.shape, b.shape)), bits(full))
            << "shapes " << static_cast<int>(da.shape) << " and " << static_cast<int>(db.shape) << ", round " << round;
        penetrating += full < 0;
      }
    }
  }
  // The sweep went through both sides of contact.
  EXPECT_GT(penetrating, 1000);
  EXPECT_LT(penetrating, 400 * 36 - 1000);
}

TEST(PhysicsShapes, PlacementBeyondFloatRangeLeavesTheOldOneAlone) {
  Placement p;
  ASSERT_TRUE(placeInto(p, box({1, 1, 1}), {1, 2, 3}, Quat{}, Vec3{1, 1, 1}));
  EXPECT_FALSE(placeInto(p, box({1, 1, 1}), {3e38f, 0, 0}, Quat{}, Vec3{1e38f, 1, 1}));
  EXPECT_EQ(p.shape.center.x, 1.0f);
  EXPECT_EQ(p.shape.half.x, 0.5f);
  EXPECT_EQ(p.bounds.max.z, 3.5f);
}

}  // namespace
