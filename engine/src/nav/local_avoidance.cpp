// Local avoidance between agents: neighbours through a uniform grid, pushes out of overlaps.
#include "engine/nav/local_avoidance.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "nav/nav_check.h"

namespace engine::nav {

void LocalAvoidance::solve(const std::vector<AvoidanceBody>& bodies, std::vector<Vec3>& pushes) {
  const char* where = "LocalAvoidance::solve";
  const int n = static_cast<int>(bodies.size());
  pushes.assign(bodies.size(), Vec3{});
  overlaps_ = 0;
  if (n < 2) return;

  float maxRadius = 0.0f;
  float minX = bodies[0].position.x, maxX = minX, minZ = bodies[0].position.z, maxZ = minZ;
  for (int i = 0; i < n; ++i) {
    const AvoidanceBody& b = bodies[static_cast<std::size_t>(i)];
    // The messages are made only for a bad body: this runs every frame.
    const Vec3 p = b.position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !(b.radius >= 0.0f) ||
        !std::isfinite(b.radius)) {
      detail::requireFinite(where, "body " + std::to_string(i) + " position", p);
      detail::requireNonNegative(where, "body " + std::to_string(i) + " radius", b.radius);
    }
    maxRadius = std::max(maxRadius, b.radius);
    minX = std::min(minX, b.position.x);
    maxX = std::max(maxX, b.position.x);
    minZ = std::min(minZ, b.position.z);
    maxZ = std::max(maxZ, b.position.z);
  }
  if (maxRadius <= 0.0f) return;

  // Cells two radii wide: any two bodies that overlap lie in the same or neighbouring cells.
  // Far-flung bodies would make a huge grid; the cell grows so the grid stays near n cells.
  float cell = 2.0f * maxRadius;
  const float spanX = maxX - minX, spanZ = maxZ - minZ;
  const float limit = 4.0f * static_cast<float>(n) + 16.0f;
  if ((spanX / cell + 1.0f) * (spanZ / cell + 1.0f) > limit)
    cell = std::max(cell, std::sqrt((spanX + cell) * (spanZ + cell) / limit));
  const int w = static_cast<int>(spanX / cell) + 1, d = static_cast<int>(spanZ / cell) + 1;
  auto column = [&](float x) { return std::min(w - 1, static_cast<int>((x - minX) / cell)); };
  auto row = [&](float z) { return std::min(d - 1, static_cast<int>((z - minZ) / cell)); };

  // Counting sort of the bodies by cell, keeping their given order within a cell.
  cellOf_.resize(bodies.size());
  cellStart_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(d) + 1, 0);
  for (int i = 0; i < n; ++i) {
    const Vec3 p = bodies[static_cast<std::size_t>(i)].position;
    int c = row(p.z) * w + column(p.x);
    cellOf_[static_cast<std::size_t>(i)] = c;
    ++cellStart_[static_cast<std::size_t>(c) + 1];
  }
  for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  order_.resize(bodies.size());
  nextSlot_.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (int i = 0; i < n; ++i) {
    int& slot = nextSlot_[static_cast<std::size_t>(cellOf_[static_cast<std::size_t>(i)])];
    order_[static_cast<std::size_t>(slot++)] = i;
  }

  for (int i = 0; i < n; ++i) {
    const AvoidanceBody& a = bodies[static_cast<std::size_t>(i)];
    if (!a.pushable || a.radius <= 0.0f) continue;
    const int ci = column(a.position.x), cj = row(a.position.z);
    float px = 0.0f, pz = 0.0f;
    for (int j = std::max(0, cj - 1); j <= std::min(d - 1, cj + 1); ++j)
      for (int k = std::max(0, ci - 1); k <= std::min(w - 1, ci + 1); ++k) {
        const int c = j * w + k;
        for (int s = cellStart_[static_cast<std::size_t>(c)]; s < cellStart_[static_cast<std::size_t>(c) + 1]; ++s) {
          const int other = order_[static_cast<std::size_t>(s)];
          if (other == i) continue;
          const AvoidanceBody& b = bodies[static_cast<std::size_t>(other)];
          const float reach = a.radius + b.radius;
          float dx = a.position.x - b.position.x, dz = a.position.z - b.position.z;
          const float d2 = dx * dx + dz * dz;
          if (d2 >= reach * reach) continue;
          // A pair of pushable bodies is seen from both sides; count it once.
          if (!b.pushable || i < other) ++overlaps_;
          const float dist = std::sqrt(d2);
          // The way out: away from the other body; standing on the same spot, the later body
          // steps along +x and the earlier along -x.
          float nx = 1.0f, nz = 0.0f;
          if (dist >= 1e-4f) {
            nx = dx / dist;
            nz = dz / dist;
          } else if (i < other) {
            nx = -1.0f;
          }
          const float amount = (reach - dist) * (b.pushable ? 0.5f : 1.0f);
          px += nx * amount;
          pz += nz * amount;
          // A body in the way ahead is walked round, not pushed against: as much again sideways,
          // to the side that keeps the walker going forward.
          const Vec3 v = a.velocity;
          if (-(nx * v.x + nz * v.z) > 0.0f) {
            float tx = -nz, tz = nx;
            if (tx * v.x + tz * v.z < 0.0f) {
              tx = -tx;
              tz = -tz;
            }
            px += tx * amount;
            pz += tz * amount;
          }
        }
      }
    const float len = std::sqrt(px * px + pz * pz);
    const float cap = kMaxPushShare * a.radius;
    if (len > cap) {
      px *= cap / len;
      pz *= cap / len;
    }
    pushes[static_cast<std::size_t>(i)] = {px, 0.0f, pz};
  }
}

}  // namespace engine::nav
