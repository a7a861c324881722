// Matrices for drawing the world: the camera's view and projection, object placement, and the
// projection of world points to the screen (for world-space labels).
//
// The engine's frame is x right, y up, z forward (heading 90 faces +x). WebGL's eye space
// looks down -z, so the view flips z after moving the world into the camera's frame: a point
// to the camera's +x lands on the right of the screen and the picture is not mirrored.
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <array>
#include <cmath>
#include <optional>

#include "engine/math.h"

namespace web {

// Column-major 4x4 matrix, as WebGL takes it: m[column * 4 + row].
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    // Placements (bottom row 0 0 0 1, as every matrix but the projection's) skip the terms that
    // row makes zero, and the bottom row itself. The sums keep their order, starting from 0, so
    // the result is the same to the bit for finite values: adding a product with 0 to a sum
    // begun at +0 changes nothing, and multiplying by 1 is exact.
    if (isPlacement() && o.isPlacement()) {
      for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 3; ++row) {
          float s = 0;
          for (int k = 0; k < 3; ++k) s += at(row, k) * o.at(k, c);
          if (c == 3) s += at(row, 3);
          r.at(row, c) = s;
        }
      return r;
    }
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
        r.at(row, c) = s;
      }
    return r;
  }
  // The bottom row is 0 0 0 1: the matrix places things without a perspective divide.
  bool isPlacement() const { return m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1; }

  // (x, y, z, 1) transformed; w is returned separately.
  engine::Vec3 transformPoint(engine::Vec3 p, float* wOut = nullptr) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    if (wOut) *wOut = w;
    return {x, y, z};
  }
  engine::Vec3 transformDirection(engine::Vec3 d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
  }

  static Mat4 translation(engine::Vec3 t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  static Mat4 scale(engine::Vec3 s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
  }
  static Mat4 rotation(engine::Quat q) {
    Mat4 r;
    engine::Vec3 x = q.rotate({1, 0, 0}), y = q.rotate({0, 1, 0}), z = q.rotate({0, 0, 1});
    r.at(0, 0) = x.x; r.at(1, 0) = x.y; r.at(2, 0) = x.z;
    r.at(0, 1) = y.x; r.at(1, 1) = y.y; r.at(2, 1) = y.z;
    r.at(0, 2) = z.x; r.at(1, 2) = z.y; r.at(2, 2) = z.z;
    return r;
  }
  // Position, rotation and per-axis scale in one (T * R * S).
  static Mat4 trs(engine::Vec3 t, engine::Quat q, engine::Vec3 s) {
    Mat4 r = rotation(q);
    for (int row = 0; row < 3; ++row) {
      r.at(row, 0) *= s.x;
      r.at(row, 1) *= s.y;
      r.at(row, 2) *= s.z;
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
};

// World to WebGL eye space for a camera at `position` turned by `rotation`.
inline Mat4 viewMatrix(engine::Vec3 position, engine::Quat rotation) {
  engine::Quat inv = rotation.normalized().conjugate();
  Mat4 r = Mat4::rotation(inv);
  engine::Vec3 t = inv.rotate(-position);
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  // Camera forward (+z) becomes WebGL's -z.
  for (int c = 0; c < 4; ++c) r.at(2, c) = -r.at(2, c);
  return r;
}

// WebGL perspective projection; vertical field of view in degrees.
inline Mat4 perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
  float f = 1.0f / std::tan(fovYDegrees * engine::kDegToRad * 0.5f);
  Mat4 r;
  r.at(0, 0) = f / aspect;
  r.at(1, 1) = f;
  r.at(2, 2) = (farClip + nearClip) / (nearClip - farClip);
  r.at(2, 3) = 2 * farClip * nearClip / (nearClip - farClip);
  r.at(3, 2) = -1;
  r.at(3, 3) = 0;
  return r;
}

// Camera settings made safe to draw with: a usable field of view and clip range.
struct Lens {
  float fovY = 60, nearClip = 0.1f, farClip = 500;
};
inline Lens saneLens(float fovY, float nearClip, float farClip) {
  Lens l;
  if (std::isfinite(fovY) && fovY > 1 && fovY < 179) l.fovY = fovY;
  if (std::isfinite(nearClip) && nearClip > 1e-4f) l.nearClip = nearClip;
  if (std::isfinite(farClip) && farClip > l.nearClip * 1.01f) l.farClip = farClip;
  else l.farClip = std::max(l.nearClip * 1000, 500.0f);
  return l;
}

// Where a world point lands on a screen `size` pixels big (origin top-left, y down), and how
// far in front of the camera it is. Nothing for points behind the camera or past its clip range.
struct ScreenPoint {
  float x = 0, y = 0;  // pixels from the top-left
  float depth = 0;     // distance along the view axis
};
inline std::optional<ScreenPoint> projectToScreen(const Mat4& view, const Mat4& proj, engine::Vec3 world,
                                                  engine::Vec2 size) {
  engine::Vec3 eye = view.transformPoint(world);
  float depth = -eye.z;
  if (!(depth > 1e-3f)) return std::nullopt;
  float w = 0;
  engine::Vec3 clip = proj.transformPoint(eye, &w);
  if (!(w > 1e-6f)) return std::nullopt;
  float nx = clip.x / w, ny = clip.y / w, nz = clip.z / w;
  if (!std::isfinite(nx) || !std::isfinite(ny) || nz > 1) return std::nullopt;
  return ScreenPoint{(nx * 0.5f + 0.5f) * size.x, (0.5f - ny * 0.5f) * size.y, depth};
}

}  // namespace web
