// Edge crossings of the path search: where a way out of a cell is crossed, and the four-at-a-time
// form giving the same bits as the one-at-a-time form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "nav/hop_crossings.h"

namespace {

using engine::Vec2;
using engine::nav::detail::betterWords;
using engine::nav::detail::crossAll;
using engine::nav::detail::crossEach;
using engine::nav::detail::HopCosts;
using engine::nav::detail::HopEdges;
using engine::nav::detail::kHopPadding;

// Edges and results for up to n ways, with the padding the four-wide form reads and writes.
struct Hops {
  std::vector<int> alongZ, toCell;
  std::vector<float> at, lo, hi;
  std::vector<float> x, z, g, f;
  std::vector<std::uint64_t> better;
  explicit Hops(int n) {
    const std::size_t size = static_cast<std::size_t>(n + kHopPadding);
    alongZ.assign(size, 0);
    toCell.assign(size, 0);
    at.assign(size, 0.0f);
    lo.assign(size, 0.0f);
    hi.assign(size, 0.0f);
    x.assign(size, 0.0f);
    z.assign(size, 0.0f);
    g.assign(size, 0.0f);
    f.assign(size, 0.0f);
    better.assign(static_cast<std::size_t>(betterWords(n)) + 1, ~std::uint64_t{0});
  }
  HopEdges edges() const { return {alongZ.data(), at.data(), lo.data(), hi.data(), toCell.data()}; }
  HopCosts costs() { return {x.data(), z.data(), g.data(), f.data(), better.data()}; }
};

std::uint32_t bits(float v) {
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(NavHopCrossings, CrossesWhereTheWayOnIsShortest) {
  // Root (0, 0), goal (4, 2), 1.5 already walked. Cells' keys: 0 unreached, 1 reached at 8,
  // 2 closed, 3 reached at 7.
  const float inf = std::numeric_limits<float>::infinity();
  const float keys[] = {inf, 8.0f, -inf, 7.0f};
  struct Case {
    const char* name;
    int alongZ;
    float at, lo, hi;
    int toCell;
    Vec2 point;
    bool better;
  };
  const Case cases[] = {
      // The line to the goal meets x = 2 at z = 1.
      {"on the straight line", 1, 2, -1, 3, 0, {2, 1}, true},
      {"clamped to the edge's end", 1, 2, 1.5f, 3, 0, {2, 1.5f}, true},
      // Both below z = 3: the goal mirrored to (4, 4) gives the point (3, 3).
      {"goal on the same side", 0, 3, -5, 5, 1, {3, 3}, true},
      // f = 1.5 + 3 sqrt 2 + sqrt 2, above 7.
      {"no better than the neighbour's key", 0, 3, -5, 5, 3, {3, 3}, false},
      {"closed neighbour", 1, 2, -1, 3, 2, {2, 1}, false},
      // A pinch point: a single point, crossed there.
      {"pinch point", 1, 1, 2, 2, 1, {1, 2}, true},
  };
  const Vec2 root{0, 0}, goal{4, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hops h(1);
    h.alongZ[0] = c.alongZ;
    h.at[0] = c.at;
    h.lo[0] = c.lo;
    h.hi[0] = c.hi;
    h.toCell[0] = c.toCell;
    crossAll(h.edges(), keys, 1, root, goal, 1.5f, h.costs());
    EXPECT_NEAR(h.x[0], c.point.x, 1e-5f);
    EXPECT_NEAR(h.z[0], c.point.y, 1e-5f);
    const float g = 1.5f + (root - c.point).magnitude();
    EXPECT_NEAR(h.g[0], g, 1e-5f);
    EXPECT_NEAR(h.f[0], g + (c.point - goal).magnitude(), 1e-5f);
    EXPECT_EQ(h.better[0], c.better ? 1u : 0u);
  }
}

TEST(NavHopCrossings, FourAtATimeGivesTheSameBits) {
  // Edges on a quarter-cell lattice as the grid makes them, roots and goals anywhere, some on an
  // edge's line (no crossing) or on its side; every count up to 70 so tails and a second word of
  // bits are met.
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> coord(-40.0f, 40.0f);
  std::uniform_int_distribution<int> lattice(-160, 160), span(0, 40), pick(0, 9);
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> keys(32);
  for (int round = 0; round < 400; ++round) {
    const int count = round % 71;
    Hops a(count), b(count);
    Vec2 root{coord(rng), coord(rng)}, goal{coord(rng), coord(rng)};
    for (float& k : keys) k = pick(rng) == 0 ? inf : pick(rng) == 0 ? -inf : std::fabs(coord(rng)) * 3.0f;
    for (int k = 0; k < count + kHopPadding; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      a.alongZ[i] = pick(rng) % 2;
      a.at[i] = 0.25f * static_cast<float>(lattice(rng));
      a.lo[i] = 0.25f * static_cast<float>(lattice(rng));
      a.hi[i] = a.lo[i] + 0.25f * static_cast<float>(pick(rng) == 0 ? 0 : span(rng));
      a.toCell[i] = static_cast<int>(rng() % keys.size());
      if (pick(rng) == 0) (a.alongZ[i] != 0 ? root.x : root.y) = a.at[i];
    }
    b.alongZ = a.alongZ;
    b.at = a.at;
    b.lo = a.lo;
    b.hi = a.hi;
    b.toCell = a.toCell;
    crossEach(a.edges(), keys.data(), count, root, goal, 2.5f, a.costs());
    crossAll(b.edges(), keys.data(), count, root, goal, 2.5f, b.costs());
    for (int k = 0; k < count; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      SCOPED_TRACE(testing::Message() << "round " << round << " way " << k);
      ASSERT_EQ(bits(a.x[i]), bits(b.x[i]));
      ASSERT_EQ(bits(a.z[i]), bits(b.z[i]));
      ASSERT_EQ(bits(a.g[i]), bits(b.g[i]));
      ASSERT_EQ(bits(a.f[i]), bits(b.f[i]));
    }
    for (int w = 0; w < betterWords(count); ++w)
      ASSERT_EQ(a.better[static_cast<std::size_t>(w)], b.better[static_cast<std::size_t>(w)]) << "round " << round;
  }
}

}  // namespace
