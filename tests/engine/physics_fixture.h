// Shape descriptions shared by the physics tests.
#pragma once

#include "engine/physics/physics_world.h"

namespace physics_fixture {

using engine::Vec3;
using engine::physics::ColliderDesc;
using engine::physics::Shape;

// Time step for each world step; 200 steps simulate 4 seconds.
constexpr float kDt = 0.02f;

// Fields not set here or by the builders below keep ColliderDesc's defaults.
inline ColliderDesc shape(Shape s, bool trigger) {
  ColliderDesc d;
  d.shape = s;
  d.isTrigger = trigger;
  return d;
}
// Size is the full extent: {2, 2, 2} reaches 1 from the centre on each axis.
inline ColliderDesc box(Vec3 size, bool trigger = false) {
  ColliderDesc d = shape(Shape::Box, trigger);
  d.size = size;
  return d;
}
inline ColliderDesc sphere(float r, bool trigger = false) {
  ColliderDesc d = shape(Shape::Sphere, trigger);
  d.radius = r;
  return d;
}
// Radius comes first; swapped floats would still compile.
inline ColliderDesc capsule(float r, float h, bool trigger = false) {
  ColliderDesc d = shape(Shape::Capsule, trigger);
  d.radius = r;
  d.height = h;
  return d;
}

}  // namespace physics_fixture
