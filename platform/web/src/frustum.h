// What the camera can see: the six planes of a view-projection matrix, and whether a sphere may
// show. Used to leave out of a frame's draw lists what lies wholly outside the view, so neither
// the page nor the GPU spends time on it.
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <array>
#include <cmath>

#include "view_math.h"

namespace web {

class Frustum {
 public:
  // The planes of WebGL's clip volume (-w <= x, y, z <= w) in world space, each normalised so
  // that a point's signed distance from it is in metres (positive inside).
  explicit Frustum(const Mat4& viewProj) {
    for (int i = 0; i < 3; ++i)
      for (int sign = -1; sign <= 1; sign += 2) {
        Plane& p = planes_[static_cast<std::size_t>(i * 2 + (sign + 1) / 2)];
        for (int c = 0; c < 4; ++c) p[static_cast<std::size_t>(c)] = viewProj.at(3, c) + static_cast<float>(sign) * viewProj.at(i, c);
        float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (length > 0 && std::isfinite(length))
          for (float& v : p) v /= length;
        else
          p = {0, 0, 0, 1};  // a plane the matrix does not define keeps everything in
      }
  }

  // False only when the sphere lies wholly outside one of the planes.
  bool mayShow(engine::Vec3 centre, float radius) const {
    for (const Plane& p : planes_)
      if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) return false;
    return true;
  }

 private:
  using Plane = std::array<float, 4>;
  std::array<Plane, 6> planes_{};
};

// The radius of a sphere about m's origin holding the unit cube [-0.5, 0.5]^3 under m, whatever
// m's rotation, scale or shear: half the sum of its axes' lengths.
inline float unitCubeRadius(const Mat4& m) {
  float r = 0;
  for (int c = 0; c < 3; ++c) r += std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c));
  return 0.5f * r;
}

}  // namespace web
