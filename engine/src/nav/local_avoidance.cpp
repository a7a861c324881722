// Local avoidance between agents: neighbours through a uniform grid (or pair by pair in a
// small crowd), pushes out of overlaps.
#include "engine/nav/local_avoidance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// The sum of a body's numbers. The sum over all bodies is finite when every number is (or
// some huge ones add up past the largest float, which a closer look then clears): one test a
// frame for the check of every body, whose messages are made only when the test fails.
inline float sumOf(const AvoidanceBody& b) { return (b.position.x + b.position.y) + (b.position.z + b.radius); }

}  // namespace

void LocalAvoidance::solve(const std::vector<AvoidanceBody>& bodies, std::vector<Vec3>& pushes) {
  pushes.assign(bodies.size(), Vec3{});
  overlaps_ = 0;
  pushed_.clear();
  if (bodies.size() < 2) return;
  if (bodies.size() <= pairwiseLimit_) {
    solveByPairs(bodies, pushes);
    return;
  }
  float maxRadius = 0.0f, least = 0.0f, sum = 0.0f;
  for (const AvoidanceBody& b : bodies) {
    sum += sumOf(b);
    least = std::min(least, b.radius);
    maxRadius = std::max(maxRadius, b.radius);
  }
  if (!(sum - sum == 0.0f) || least < 0.0f) refuseBadBodies(bodies);
  if (maxRadius <= 0.0f) return;
  solveByGrid(bodies, cellsFor(bodies, maxRadius), pushes);
}

void LocalAvoidance::refuseBadBodies(const std::vector<AvoidanceBody>& bodies) {
  const char* where = "LocalAvoidance::solve";
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    detail::requireFinite(where, "body " + std::to_string(i) + " position", bodies[i].position);
    detail::requireNonNegative(where, "body " + std::to_string(i) + " radius", bodies[i].radius);
  }
}

LocalAvoidance::Cells LocalAvoidance::cellsFor(const std::vector<AvoidanceBody>& bodies, float maxRadius) {
  float minX = bodies[0].position.x, maxX = minX, minZ = bodies[0].position.z, maxZ = minZ;
  for (const AvoidanceBody& b : bodies) {
    minX = std::min(minX, b.position.x);
    maxX = std::max(maxX, b.position.x);
    minZ = std::min(minZ, b.position.z);
    maxZ = std::max(maxZ, b.position.z);
  }
  return cellsWithin(minX, maxX, minZ, maxZ, maxRadius, bodies.size());
}

LocalAvoidance::Cells LocalAvoidance::cellsWithin(float minX, float maxX, float minZ, float maxZ, float maxRadius,
                                                  std::size_t count) {
  // Cells two radii wide: any two bodies that overlap lie in the same or neighbouring cells.
  // Far-flung bodies would make a huge grid; the cell grows so the grid stays near n cells.
  float cell = 2.0f * maxRadius;
  const float spanX = maxX - minX, spanZ = maxZ - minZ;
  const float limit = 4.0f * static_cast<float>(count) + 16.0f;
  if ((spanX / cell + 1.0f) * (spanZ / cell + 1.0f) > limit)
    cell = std::max(cell, std::sqrt((spanX + cell) * (spanZ + cell) / limit));
  return {minX, minZ, cell, static_cast<int>(spanX / cell) + 1, static_cast<int>(spanZ / cell) + 1};
}

void LocalAvoidance::solveByGrid(const std::vector<AvoidanceBody>& bodies, const Cells& g, std::vector<Vec3>& pushes) {
  const int n = static_cast<int>(bodies.size());
  const int w = g.w, d = g.d;
  // Counting sort of the bodies by cell, keeping their given order within a cell.
  cellIndex_.resize(bodies.size());
  cellStart_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(d) + 1, 0);
  for (int i = 0; i < n; ++i) {
    const Vec3 p = bodies[static_cast<std::size_t>(i)].position;
    int c = g.row(p.z) * w + g.column(p.x);
    cellIndex_[static_cast<std::size_t>(i)] = c;
    ++cellStart_[static_cast<std::size_t>(c) + 1];
  }
  for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  order_.resize(bodies.size());
  nextSlot_.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (int i = 0; i < n; ++i) {
    int& slot = nextSlot_[static_cast<std::size_t>(cellIndex_[static_cast<std::size_t>(i)])];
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
    notePushed(static_cast<std::size_t>(i), pushes);
  }
}

void LocalAvoidance::solveByPairs(const std::vector<AvoidanceBody>& bodies, std::vector<Vec3>& pushes) {
  const std::size_t n = bodies.size();
  const AvoidanceBody* body = bodies.data();
  // The bodies in order of x, sorted again from last frame's order (people move little), each
  // with what the sweep reads beside it: each in turn takes its new place among those before
  // it. The same pass checks the bodies and finds the largest radius and the bounds in z.
  if (byX_.size() != n) {
    byX_.resize(n);
    for (std::size_t k = 0; k < n; ++k) byX_[k].index = static_cast<int>(k);
  }
  Sweep* sweep = byX_.data();
  float maxRadius = 0.0f, least = 0.0f, sum = 0.0f;
  float minZ = body[0].position.z, maxZ = minZ;
  for (std::size_t s = 0; s < n; ++s) {
    const int index = sweep[s].index;
    const AvoidanceBody& b = body[index];
    const Sweep e{b.position.x, b.position.z, b.radius, index};
    sum += sumOf(b);
    // The running value second: std::min(v, m) is m < v ? m : v, the processor's own min
    // instruction, worked out in m's register without copies. (The other order differs only on
    // a tie of 0 and -0, which leaves every cell and push the same; bad bodies are refused.)
    least = std::min(e.radius, least);
    maxRadius = std::max(e.radius, maxRadius);
    minZ = std::min(e.z, minZ);
    maxZ = std::max(e.z, maxZ);
    std::size_t t = s;
    for (; t > 0 && sweep[t - 1].x > e.x; --t) sweep[t] = sweep[t - 1];
    sweep[t] = e;
  }
  if (!(sum - sum == 0.0f) || least < 0.0f) refuseBadBodies(bodies);
  if (maxRadius <= 0.0f) return;

  // Each pair once (the distance test is the same either way round), only among bodies closer
  // in x than their reach: one at least that far in x is at least that far away. The pairs
  // that overlap are noted by their places in x order, and looked at after the sweep.
  if (overlapping_.size() < n * (n - 1) / 2) overlapping_.resize(n * (n - 1) / 2);
  Pair* found = overlapping_.data();
  std::size_t overlaps = 0;
  for (std::size_t s = 0; s < n; ++s) {
    const float ax = sweep[s].x, az = sweep[s].z, ar = sweep[s].radius;
    const float farthest = ar + maxRadius;
    for (std::size_t t = s + 1; t < n; ++t) {
      // The gap in x tested against the reach serves as the distance's x part too: a
      // difference the other way round has the same size, so the same square.
      const float dx = sweep[t].x - ax;
      if (dx >= farthest) break;
      const float reach = ar + sweep[t].radius;
      const float dz = sweep[t].z - az;
      if (dx * dx + dz * dz < reach * reach) found[overlaps++] = {static_cast<int>(s), static_cast<int>(t)};
    }
  }
  if (overlaps == 0) return;

  // The grid would pair only bodies in neighbouring cells; the same test keeps the very same
  // pairs. Bodies at most half a cell apart on both axes surely lie in neighbouring cells:
  // only others are looked up. Each partner goes into the row of each body of the pair that
  // takes pushes: a table of n rows of up to n partners.
  const float halfCell = layOutGrid(sweep[0].x, sweep[n - 1].x, minZ, maxZ, maxRadius, n);
  if (partners_.size() < n * n) partners_.resize(n * n);
  int* partners = partners_.data();
  partnerCount_.assign(n, 0);
  int* count = partnerCount_.data();
  for (std::size_t k = 0; k < overlaps; ++k) {
    const Sweep& a = sweep[found[k].first];
    const Sweep& b = sweep[found[k].second];
    const float dx = a.x - b.x, dz = a.z - b.z;
    const int i = a.index, j = b.index;
    if (!(std::abs(dx) <= halfCell && std::abs(dz) <= halfCell)) {
      const BodyCell& ci = cellOf(body, i);
      const BodyCell& cj = cellOf(body, j);
      if (std::abs(ci.column - cj.column) > 1 || std::abs(ci.row - cj.row) > 1) continue;
    }
    if (body[i].pushable && a.radius > 0.0f) partners[static_cast<std::size_t>(i) * n + static_cast<std::size_t>(count[i]++)] = j;
    if (body[j].pushable && b.radius > 0.0f) partners[static_cast<std::size_t>(j) * n + static_cast<std::size_t>(count[j]++)] = i;
  }

  // Each pushable body adds its partners' pushes in the grid's order: by cell, then by index.
  for (std::size_t i = 0; i < n; ++i) {
    const int many = count[i];
    if (many == 0) continue;
    int* row = partners + i * n;
    for (int s = 1; s < many; ++s) {
      const int k = row[s];
      const std::int64_t rank = cellOf(body, k).rank;
      int t = s;
      for (; t > 0 && cellOf(body, row[t - 1]).rank > rank; --t) row[t] = row[t - 1];
      row[t] = k;
    }
    const AvoidanceBody& a = body[i];
    float px = 0.0f, pz = 0.0f;
    for (int s = 0; s < many; ++s) {
      const int other = row[s];
      const AvoidanceBody& b = body[other];
      const float reach = a.radius + b.radius;
      float dx = a.position.x - b.position.x, dz = a.position.z - b.position.z;
      const float d2 = dx * dx + dz * dz;
      // A pair of pushable bodies is seen from both sides; count it once.
      if (!b.pushable || static_cast<int>(i) < other) ++overlaps_;
      addPush(a, b, static_cast<int>(i), other, d2, reach, px, pz);
    }
    pushes[i] = capped(px, pz, a.radius);
    notePushed(i, pushes);
  }
}

float LocalAvoidance::layOutGrid(float minX, float maxX, float minZ, float maxZ, float maxRadius, std::size_t count) {
  grid_ = cellsWithin(minX, maxX, minZ, maxZ, maxRadius, count);
  // Every body's cell is worked out again when first asked for.
  if (cellOf_.size() != count || ++cellStamp_ == 0) {
    cellOf_.assign(count, BodyCell{});
    cellStamp_ = 1;
  }
  // A body's column is its x's distance from the grid's edge over the cell width, rounded
  // down. For two bodies at most half a cell apart the two quotients differ by at most half,
  // plus the rounding of the distance and of the quotient: 2^-24 of each, in cells at most
  // the grid's width, so under 2^-7 on a grid under 2^16 cells wide. Quotients less than one
  // apart round down to columns at most one apart. Rows alike.
  constexpr int kNarrow = 1 << 16;
  return grid_.w < kNarrow && grid_.d < kNarrow ? 0.5f * grid_.cell : -1.0f;
}

const LocalAvoidance::BodyCell& LocalAvoidance::cellOf(const AvoidanceBody* body, int k) {
  BodyCell& c = cellOf_[static_cast<std::size_t>(k)];
  if (c.stamp != cellStamp_) {
    const Vec3 p = body[k].position;
    c.stamp = cellStamp_;
    c.column = grid_.column(p.x);
    c.row = grid_.row(p.z);
    c.rank = (static_cast<std::int64_t>(c.row) * grid_.w + c.column) * static_cast<std::int64_t>(cellOf_.size()) + k;
  }
  return c;
}

}  // namespace engine::nav
