// Line-of-sight tests for the 3D view: does a straight segment (from the camera to the player,
// or to a world label) pass through a box? Boxes are the unit cube [-0.5, 0.5]^3 under a
// placement matrix, so a box drawn turned and scaled is tested as drawn; each also has its
// axis-aligned bounds for a cheap first rejection.
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "view_math.h"

namespace web {

struct Aabb {
  engine::Vec3 min{}, max{};
};

// The axis-aligned bounds of the unit cube under `box`.
inline Aabb boundsOf(const Mat4& box) {
  engine::Vec3 c = box.transformPoint({0, 0, 0});
  // Half the extent along each world axis: the absolute row sums of the linear part, halved.
  engine::Vec3 h{0.5f * (std::fabs(box.at(0, 0)) + std::fabs(box.at(0, 1)) + std::fabs(box.at(0, 2))),
                 0.5f * (std::fabs(box.at(1, 0)) + std::fabs(box.at(1, 1)) + std::fabs(box.at(1, 2))),
                 0.5f * (std::fabs(box.at(2, 0)) + std::fabs(box.at(2, 1)) + std::fabs(box.at(2, 2)))};
  return {c - h, c + h};
}

// The inverse of a placement (rotation, scale, translation; no projection). Nothing for a
// matrix that squashes space flat, which no segment can pass through anyway.
inline std::optional<Mat4> inversePlacement(const Mat4& m) {
  float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
  float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
  float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
  float A = e * i - f * h, B = f * g - d * i, C = d * h - e * g;
  float det = a * A + b * B + c * C;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return std::nullopt;
  float s = 1 / det;
  Mat4 r;
  r.at(0, 0) = A * s;
  r.at(0, 1) = (c * h - b * i) * s;
  r.at(0, 2) = (b * f - c * e) * s;
  r.at(1, 0) = B * s;
  r.at(1, 1) = (a * i - c * g) * s;
  r.at(1, 2) = (c * d - a * f) * s;
  r.at(2, 0) = C * s;
  r.at(2, 1) = (b * g - a * h) * s;
  r.at(2, 2) = (a * e - b * d) * s;
  engine::Vec3 t{m.at(0, 3), m.at(1, 3), m.at(2, 3)};
  engine::Vec3 u = r.transformDirection(t);
  r.at(0, 3) = -u.x;
  r.at(1, 3) = -u.y;
  r.at(2, 3) = -u.z;
  return r;
}

// Whether the segment a..b meets the box [lo, hi] (slab test over the segment's own length).
inline bool segmentMeetsBox(engine::Vec3 a, engine::Vec3 b, engine::Vec3 lo, engine::Vec3 hi) {
  float t0 = 0, t1 = 1;
  const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
  const float mins[3] = {lo.x, lo.y, lo.z}, maxs[3] = {hi.x, hi.y, hi.z};
  for (int k = 0; k < 3; ++k) {
    float d = to[k] - from[k];
    if (std::fabs(d) < 1e-9f) {
      if (from[k] < mins[k] || from[k] > maxs[k]) return false;
      continue;
    }
    float n = (mins[k] - from[k]) / d, f = (maxs[k] - from[k]) / d;
    if (n > f) std::swap(n, f);
    t0 = std::max(t0, n);
    t1 = std::min(t1, f);
    if (t0 > t1) return false;
  }
  return true;
}

inline bool segmentMeetsAabb(engine::Vec3 a, engine::Vec3 b, const Aabb& box) {
  return segmentMeetsBox(a, b, box.min, box.max);
}

// Whether the segment a..b passes through the unit cube placed by the inverse of `inverseBox`.
inline bool segmentMeetsPlacedBox(const Mat4& inverseBox, engine::Vec3 a, engine::Vec3 b) {
  return segmentMeetsBox(inverseBox.transformPoint(a), inverseBox.transformPoint(b), {-0.5f, -0.5f, -0.5f},
                         {0.5f, 0.5f, 0.5f});
}

// A box to test sight lines against: its placement, its bounds and, once needed, its inverse.
class SightBox {
 public:
  SightBox() = default;
  explicit SightBox(const Mat4& box) : box_(box), bounds_(boundsOf(box)) {}

  const Aabb& bounds() const { return bounds_; }
  const Mat4& placement() const { return box_; }

  // Whether the segment a..b passes through the box.
  bool blocks(engine::Vec3 a, engine::Vec3 b) const {
    if (!segmentMeetsAabb(a, b, bounds_)) return false;
    if (!inverseKnown_) {
      inverse_ = inversePlacement(box_);
      inverseKnown_ = true;
    }
    return inverse_ && segmentMeetsPlacedBox(*inverse_, a, b);
  }

 private:
  Mat4 box_;
  Aabb bounds_;
  mutable std::optional<Mat4> inverse_;
  mutable bool inverseKnown_ = false;
};

}  // namespace web
