// Cells of a uniform grid over the ground plane (x, z): which cells a box covers, and whether
// two boxes overlap. Shared by the physics grids.
#pragma once

#include <cstdint>

#include "physics/shapes.h"

namespace engine::physics::detail {

// Without short-circuits: the comparisons are unpredictable, so branching on each costs more
// than doing all six.
inline bool boxesOverlap(const Aabb& a, const Aabb& b) {
  return (a.min.x <= b.max.x) & (b.min.x <= a.max.x) & (a.min.z <= b.max.z) & (b.min.z <= a.max.z) &
         (a.min.y <= b.max.y) & (b.min.y <= a.max.y);
}

// The cells a box covers, bounds included; the default covers none.
struct CellRange {
  int x0 = 0, x1 = -1, z0 = 0, z1 = -1;
  std::int64_t cells() const {
    return (static_cast<std::int64_t>(x1) - x0 + 1) * (static_cast<std::int64_t>(z1) - z0 + 1);
  }
  template <class F>
  void forEach(F f) const {
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z) f(x, z);
  }
};

// Maps ground coordinates to the cells of one cell size.
class CellMapper {
 public:
  explicit CellMapper(float cellSize) : invCell_(1.0f / cellSize) {}

  int cellOf(float v) const {
    // Clamped so that far-off or infinite coordinates still give a valid cell.
    float c = v * invCell_;
    if (!(c > -1.0e8f)) c = -1.0e8f;  // also catches NaN
    if (c > 1.0e8f) c = 1.0e8f;
    int i = static_cast<int>(c);
    return i - (c < static_cast<float>(i) ? 1 : 0);  // floor
  }
  CellRange rangeOf(const Aabb& b) const {
    return {cellOf(b.min.x), cellOf(b.max.x), cellOf(b.min.z), cellOf(b.max.z)};
  }

 private:
  float invCell_;
};

}  // namespace engine::physics::detail
