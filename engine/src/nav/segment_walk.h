// Walks the grid cells a straight segment crosses, in the order it enters them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine::nav::detail {

// The cell of coordinate v on an axis of `limit` cells: -1 or limit just outside.
inline int segmentCell(float v, int limit) {
  return static_cast<int>(std::clamp(std::floor(v), -1.0f, static_cast<float>(limit)));
}

// Cell (i, j) spans [i, i + 1) x [j, j + 1) in the coordinates given; coordinates outside the
// grid land on the cells just outside it (-1 or width/depth). Returns false as soon as a
// crossed cell is not free; through a cell corner both cells beside it count as crossed.
// Every cell it looks at lies between the two ends' cells on both axes.
template <class Free>
bool segmentCellsFree(float ax, float az, float bx, float bz, int width, int depth, Free&& free) {
  int i = segmentCell(ax, width), j = segmentCell(az, depth);
  const int ie = segmentCell(bx, width), je = segmentCell(bz, depth);
  if (!free(i, j) || !free(ie, je)) return false;
  const int si = ie > i ? 1 : -1, sj = je > j ? 1 : -1;
  int nx = std::abs(ie - i), nz = std::abs(je - j);
  const float inf = std::numeric_limits<float>::infinity();
  // Parameter t runs from 0 at a to 1 at b; tMax is where the next cell edge is crossed.
  float tMaxX = inf, tMaxZ = inf, tDeltaX = inf, tDeltaZ = inf;
  if (nx > 0) {
    tMaxX = (static_cast<float>(si > 0 ? i + 1 : i) - ax) / (bx - ax);
    tDeltaX = 1.0f / std::fabs(bx - ax);
  }
  if (nz > 0) {
    tMaxZ = (static_cast<float>(sj > 0 ? j + 1 : j) - az) / (bz - az);
    tDeltaZ = 1.0f / std::fabs(bz - az);
  }
  constexpr float eps = 1e-6f;
  while (nx > 0 || nz > 0) {
    if (nz == 0 || (nx > 0 && tMaxX < tMaxZ - eps)) {
      i += si;
      --nx;
      tMaxX += tDeltaX;
    } else if (nx == 0 || tMaxZ < tMaxX - eps) {
      j += sj;
      --nz;
      tMaxZ += tDeltaZ;
    } else {
      if (!free(i + si, j) || !free(i, j + sj)) return false;
      i += si;
      j += sj;
      --nx;
      --nz;
      tMaxX += tDeltaX;
      tMaxZ += tDeltaZ;
    }
    if (!free(i, j)) return false;
  }
  return true;
}

}  // namespace engine::nav::detail
