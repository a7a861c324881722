// Local avoidance between agents: neighbours through a uniform grid (or pair by pair in a
// small crowd), pushes out of overlaps.
#include "engine/nav/local_avoidance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "nav/nav_check.h"

namespace engine::nav {

namespace {

// Adds to (px, pz) the push that body a (index i) gets from overlapping body b (index other),
// d2 being their squared distance on the ground and reach their summed radii.
inline void addPush(const AvoidanceBody& a, const AvoidanceBody& b, int i, int other, float d2, float reach,
                    float& px, float& pz) {
  const float dist = std::sqrt(d2);
  float dx = a.position.x - b.position.x, dz = a.position.z - b.position.z;
  // The way out: away from the other body; standing on the same spot, the later body steps
  // along +x and the earlier along -x.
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
  // A body in the way ahead is walked round, not pushed against: as much again sideways, to
  // the side that keeps the walker going forward.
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

// The push, no longer than the cap for a body of the given radius.
inline Vec3 capped(float px, float pz, float radius) {
  const float len = std::sqrt(px * px + pz * pz);
  const float cap = LocalAvoidance::kMaxPushShare * radius;
  if (len > cap) {
    px *= cap / len;
    pz *= cap / len;
  }
  return {px, 0.0f, pz};
}

}  // namespace

void LocalAvoidance::solve(const std::vector<AvoidanceBody>& bodies, std::vector<Vec3>& pushes) {
  const char* where = "LocalAvoidance::solve";
  const int n = static_cast<int>(bodies.size());
  pushes.assign(bodies.size(), Vec3{});
  overlaps_ = 0;
  if (n < 2) return;

  float maxRadius = 0.0f;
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
  }
  if (maxRadius <= 0.0f) return;
  if (bodies.size() <= pairwiseLimit_)
    solveByPairs(bodies, maxRadius, pushes);
  else
    solveByGrid(bodies, cellsFor(bodies, maxRadius), pushes);
}

LocalAvoidance::Cells LocalAvoidance::cellsFor(const std::vector<AvoidanceBody>& bodies, float maxRadius) {
  float minX = bodies[0].position.x, maxX = minX, minZ = bodies[0].position.z, maxZ = minZ;
  for (const AvoidanceBody& b : bodies) {
    minX = std::min(minX, b.position.x);
    maxX = std::max(maxX, b.position.x);
    minZ = std::min(minZ, b.position.z);
    maxZ = std::max(maxZ, b.position.z);
  }
  // Cells two radii wide: any two bodies that overlap lie in the same or neighbouring cells.
  // Far-flung bodies would make a huge grid; the cell grows so the grid stays near n cells.
  float cell = 2.0f * maxRadius;
  const float spanX = maxX - minX, spanZ = maxZ - minZ;
  const float limit = 4.0f * static_cast<float>(bodies.size()) + 16.0f;
  if ((spanX / cell + 1.0f) * (spanZ / cell + 1.0f) > limit)
    cell = std::max(cell, std::sqrt((spanX + cell) * (spanZ + cell) / limit));
  return {minX, minZ, cell, static_cast<int>(spanX / cell) + 1, static_cast<int>(spanZ / cell) + 1};
}

void LocalAvoidance::solveByGrid(const std::vector<AvoidanceBody>& bodies, const Cells& g, std::vector<Vec3>& pushes) {
  const int n = static_cast<int>(bodies.size());
  const int w = g.w, d = g.d;
  // Counting sort of the bodies by cell, keeping their given order within a cell.
  cellOf_.resize(bodies.size());
  cellStart_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(d) + 1, 0);
  for (int i = 0; i < n; ++i) {
    const Vec3 p = bodies[static_cast<std::size_t>(i)].position;
    int c = g.row(p.z) * w + g.column(p.x);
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
    const int ci = g.column(a.position.x), cj = g.row(a.position.z);
    float px = 0.0f, pz = 0.0f;
    // Neighbours cell by cell in ascending cell order, each cell's bodies in their given order:
    // the order their pushes are added in.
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
          addPush(a, b, i, other, d2, reach, px, pz);
        }
      }
    pushes[static_cast<std::size_t>(i)] = capped(px, pz, a.radius);
  }
}

void LocalAvoidance::solveByPairs(const std::vector<AvoidanceBody>& bodies, float maxRadius, std::vector<Vec3>& pushes) {
  const int n = static_cast<int>(bodies.size());
  auto x = [&](int k) { return bodies[static_cast<std::size_t>(k)].position.x; };
  // The bodies in order of x, sorted again from last frame's order (people move little).
  if (byX_.size() != bodies.size()) {
    byX_.resize(bodies.size());
    for (int k = 0; k < n; ++k) byX_[static_cast<std::size_t>(k)] = k;
  }
  for (std::size_t s = 1; s < byX_.size(); ++s) {
    const int k = byX_[s];
    std::size_t t = s;
    for (; t > 0 && x(byX_[t - 1]) > x(k); --t) byX_[t] = byX_[t - 1];
    byX_[t] = k;
  }

  // Each pair once (the distance test is the same either way round), only among bodies closer
  // in x than their reach: one at least that far in x is at least that far away. The grid
  // would pair only bodies in neighbouring cells; the same test keeps the very same pairs (the
  // grid is laid out only when some pair overlaps).
  pairs_.clear();
  std::optional<Cells> cells;
  auto grid = [&]() -> const Cells& {
    if (!cells) cells = cellsFor(bodies, maxRadius);
    return *cells;
  };
  for (std::size_t s = 0; s < byX_.size(); ++s) {
    const int i = byX_[s];
    const AvoidanceBody& a = bodies[static_cast<std::size_t>(i)];
    const float farthest = a.radius + maxRadius;
    for (std::size_t t = s + 1; t < byX_.size(); ++t) {
      const int j = byX_[t];
      const AvoidanceBody& b = bodies[static_cast<std::size_t>(j)];
      if (b.position.x - a.position.x >= farthest) break;
      const float reach = a.radius + b.radius;
      float dx = a.position.x - b.position.x, dz = a.position.z - b.position.z;
      if (dx * dx + dz * dz >= reach * reach) continue;
      const Cells& g = grid();
      if (std::abs(g.column(a.position.x) - g.column(b.position.x)) > 1 ||
          std::abs(g.row(a.position.z) - g.row(b.position.z)) > 1)
        continue;
      pairs_.push_back({std::min(i, j), std::max(i, j)});
    }
  }
  if (pairs_.empty()) return;

  // Every body's partners side by side (counting sort of the pairs by body), found in no
  // particular order.
  partnerStart_.assign(bodies.size() + 1, 0);
  for (const Pair& p : pairs_) {
    ++partnerStart_[static_cast<std::size_t>(p.first) + 1];
    ++partnerStart_[static_cast<std::size_t>(p.second) + 1];
  }
  for (std::size_t k = 1; k < partnerStart_.size(); ++k) partnerStart_[k] += partnerStart_[k - 1];
  nextSlot_.assign(partnerStart_.begin(), partnerStart_.end() - 1);
  partners_.resize(2 * pairs_.size());
  for (const Pair& p : pairs_) {
    partners_[static_cast<std::size_t>(nextSlot_[static_cast<std::size_t>(p.first)]++)] = {0, p.second};
    partners_[static_cast<std::size_t>(nextSlot_[static_cast<std::size_t>(p.second)]++)] = {0, p.first};
  }

  // Each pushable body adds its partners' pushes in the grid's order: by cell, then by index.
  const Cells& g = grid();
  auto cellOf = [&](int k) {
    const Vec3 p = bodies[static_cast<std::size_t>(k)].position;
    return g.row(p.z) * g.w + g.column(p.x);
  };
  for (int i = 0; i < n; ++i) {
    const AvoidanceBody& a = bodies[static_cast<std::size_t>(i)];
    if (!a.pushable || a.radius <= 0.0f) continue;
    const auto first = partners_.begin() + partnerStart_[static_cast<std::size_t>(i)];
    const auto last = partners_.begin() + partnerStart_[static_cast<std::size_t>(i) + 1];
    if (first == last) continue;
    if (last - first > 1) {
      for (auto it = first; it != last; ++it) it->first = cellOf(it->second);
      std::sort(first, last);
    }
    float px = 0.0f, pz = 0.0f;
    for (auto it = first; it != last; ++it) {
      const int other = it->second;
      const AvoidanceBody& b = bodies[static_cast<std::size_t>(other)];
      const float reach = a.radius + b.radius;
      float dx = a.position.x - b.position.x, dz = a.position.z - b.position.z;
      const float d2 = dx * dx + dz * dz;
      if (!b.pushable || i < other) ++overlaps_;
      addPush(a, b, i, other, d2, reach, px, pz);
    }
    pushes[static_cast<std::size_t>(i)] = capped(px, pz, a.radius);
  }
}

}  // namespace engine::nav
