// The pieces a frame's drawing is made of: the unit meshes the renderer instances, one placed and
// coloured instance of a mesh, and a part of a model built from several meshes.
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <array>

#include "engine/math.h"
#include "engine/ui/field_codecs.h"
#include "view_math.h"

namespace web {

enum class Prim : int { Box, Sphere, Cylinder, Plane, Arrow, Disc, Cone, Count };
constexpr int kPrimCount = static_cast<int>(Prim::Count);

// One instance: the rows of its 3x4 placement matrix, then its colour. The alpha says how it is
// drawn: 1 lit and solid; below 1 lit and blended (see-through); ground shadows are unlit.
struct Instance {
  std::array<float, 12> rows{};
  std::array<float, 4> color{};
};

inline Instance makeInstance(const Mat4& m, const std::array<float, 4>& color) {
  Instance i;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) i.rows[static_cast<std::size_t>(r * 4 + c)] = m.at(r, c);
  i.color = color;
  return i;
}

// The placement an instance carries, back as a matrix.
inline Mat4 placementOf(const Instance& i) {
  Mat4 m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.at(r, c) = i.rows[static_cast<std::size_t>(r * 4 + c)];
  return m;
}

inline std::array<float, 4> rgba(engine::Color c, float shade = 1) {
  return {c.r / 255.0f * shade, c.g / 255.0f * shade, c.b / 255.0f * shade, 1};
}

// One mesh of a model made of several, placed in the model's own frame.
struct ModelPart {
  Prim prim;
  Mat4 local;
  std::array<float, 4> color;
};

// A rotation that turns the y axis to `dir` (for meshes round about y: cylinders and cones).
inline Mat4 yAxisTo(engine::Vec3 dir) {
  engine::Vec3 y = dir.normalized();
  engine::Vec3 a = std::fabs(y.y) < 0.9f ? engine::Vec3{0, 1, 0} : engine::Vec3{1, 0, 0};
  engine::Vec3 x = engine::cross(a, y).normalized();
  engine::Vec3 z = engine::cross(x, y);
  Mat4 r;
  r.at(0, 0) = x.x; r.at(1, 0) = x.y; r.at(2, 0) = x.z;
  r.at(0, 1) = y.x; r.at(1, 1) = y.y; r.at(2, 1) = y.z;
  r.at(0, 2) = z.x; r.at(1, 2) = z.y; r.at(2, 2) = z.z;
  return r;
}

}  // namespace web
