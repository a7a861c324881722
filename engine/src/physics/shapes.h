// World-space shapes and the distance / penetration queries between them.
#pragma once

#include <array>
#include <cmath>

#include "engine/math.h"
#include "engine/physics/physics_world.h"

namespace engine::physics::detail {

struct Aabb {
  Vec3 min{}, max{};
};

// A collider with its object's pose and scale applied.
struct WorldShape {
  Vec3 center{};
  // Box: its edge directions. Capsule: axis[1] runs between the cap centres.
  std::array<Vec3, 3> axis{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  Vec3 half{};             // box half extents along axis[]
  float radius = 0;        // sphere, capsule
  float halfSegment = 0;   // capsule: half the distance between the cap centres
  Shape kind = Shape::Box;
};

Aabb boundsOf(const WorldShape& s);
// Half the size of the shape's bounds along each world axis.
Vec3 halfExtent(const WorldShape& s);

// A shape placed at a pose, with what a move to another position under the same rotation and
// scale needs: the terms its centre adds to the position, and its half extent. Moving so gives
// exactly the shape and bounds a full placement would.
struct Placement {
  WorldShape shape;
  Aabb bounds;
  std::array<Vec3, 3> centerTerms{};
  Vec3 extent{};
};
// Places the shape at a pose into out, every field of it; false, with out left as it was, when
// its bounds would reach beyond the range of float.
bool placeInto(Placement& out, const ColliderDesc& desc, Vec3 position, Quat rotation, Vec3 scale);
// Where the shape's centre lies with its object at position. Summed in this order, term by
// term, so every placement of a pose gives the same bits.
inline Vec3 centerAt(const Placement& p, Vec3 position) {
  return position + p.centerTerms[0] + p.centerTerms[1] + p.centerTerms[2];
}
// The lowest y any point of the shape reaches.
inline float lowestY(const WorldShape& s) {
  switch (s.kind) {
    case Shape::Box:
      return s.center.y - (std::fabs(s.axis[0].y) * s.half.x + std::fabs(s.axis[1].y) * s.half.y +
                           std::fabs(s.axis[2].y) * s.half.z);
    case Shape::Sphere:
      return s.center.y - s.radius;
    case Shape::Capsule:
      return s.center.y - std::fabs(s.axis[1].y) * s.halfSegment - s.radius;
  }
  return s.center.y;
}
inline void translate(WorldShape& s, Vec3 d) { s.center += d; }

// Signed distance between two shapes (negative: penetration depth) and the unit
// direction in which b must move away from a to separate them (or a by its opposite).
// For two boxes that do not touch the distance is a lower bound (separating axis gap).
struct Separation {
  float distance = 0;
  Vec3 normal{0, 1, 0};
};
Separation separation(const WorldShape& a, const WorldShape& b);
// The distance of separation(a, b), the same bits, without the work of finding the normal.
float distanceBetween(const WorldShape& a, const WorldShape& b);

}  // namespace engine::physics::detail
