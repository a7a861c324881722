// Walkable grid: building, bad input, nearest-point queries with area masks and heights,
// carving and straight-line clearance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/nav/nav_grid.h"
#include "nav/segment_walk.h"

namespace {

using engine::distance;
using engine::Vec3;
using engine::nav::CarverId;
using engine::nav::Footprint;
using engine::nav::NavGrid;
using engine::nav::WalkableRegion;

WalkableRegion region(float x, float z, float hx, float hz, float y = 0, int area = 0, float yaw = 0) {
  return {{x, z, hx, hz, yaw}, y, area};
}

// Expects the call to throw std::invalid_argument whose message contains every given part.
template <class Fn>
void expectInvalid(Fn&& fn, std::vector<std::string> parts) {
  try {
    fn();
    ADD_FAILURE() << "no exception, expected one mentioning " << parts.front();
  } catch (const std::invalid_argument& e) {
    std::string what = e.what();
    for (const std::string& p : parts) EXPECT_NE(what.find(p), std::string::npos) << what;
  }
}

TEST(NavGrid, CellsFollowRegionsAndObstacles) {
  NavGrid g;
  // Two 4 m x 4 m regions side by side, one turned 90 degrees (same cells), and a 1 m obstacle.
  g.build({region(-2, 0, 2, 2), region(2, 0, 2, 2, 0, 0, 90)}, {Footprint{0.5f, 0.5f, 0.5f, 0.5f, 0}}, 0.25f);
  EXPECT_EQ(g.width(), 32);
  EXPECT_EQ(g.depth(), 16);
  EXPECT_FLOAT_EQ(g.origin().x, -4.0f);
  EXPECT_FLOAT_EQ(g.origin().z, -2.0f);
  // The obstacle covers exactly the 4 x 4 cells of [0, 1] x [0, 1]; cells that only touch it stay free.
  EXPECT_EQ(g.walkableCellCount(), 32u * 16u - 16u);
  EXPECT_FALSE(g.isWalkable({0.1f, 0, 0.1f}));
  EXPECT_FALSE(g.isWalkable({0.9f, 0, 0.9f}));
  EXPECT_TRUE(g.isWalkable({-0.1f, 0, 0.5f}));
  EXPECT_TRUE(g.isWalkable({1.1f, 0, 0.5f}));
  EXPECT_FALSE(g.isWalkable({4.1f, 0, 0}));  // outside every region

  // A diamond (square turned 45 degrees) blocks cells whose squares it overlaps, not its whole box.
  NavGrid d;
  d.build({region(0, 0, 4, 4)}, {Footprint{0, 0, 1, 1, 45}}, 0.25f);
  EXPECT_FALSE(d.isWalkable({0, 0, 1.3f}));
  EXPECT_FALSE(d.isWalkable({1.3f, 0, 0}));
  EXPECT_TRUE(d.isWalkable({1.0f, 0, 1.0f}));  // box corner, outside the diamond
  // The agent radius grows obstacles.
  NavGrid r;
  r.build({region(0, 0, 4, 4)}, {Footprint{0, 0, 0.5f, 0.5f, 0}}, 0.25f, 0.5f);
  EXPECT_FALSE(r.isWalkable({0.9f, 0, 0}));
  EXPECT_TRUE(r.isWalkable({1.1f, 0, 0}));
}

// Unturned regions, later ones over earlier ones, at seeded places and sizes that put edges on
// and near cell borders: a cell takes the area of the last region whose box holds its centre
// (to the edge tolerance), and the regions' box decides the grid's extent.
TEST(NavGrid, UnturnedRegionsCoverTheCellsWhoseCentresTheyHold) {
  std::mt19937 rng(7);
  auto quarter = [&](int lo, int hi) { return static_cast<float>(std::uniform_int_distribution<int>(lo, hi)(rng)) * 0.25f; };
  for (int round = 0; round < 20; ++round) {
    std::vector<WalkableRegion> regions;
    for (int k = 0; k < 4; ++k) {
      // Centres and half sizes on the quarter-metre lattice, some nudged by a hair either way.
      float nudge = static_cast<float>(k % 3 - 1) * 1e-5f;
      regions.push_back(region(quarter(-20, 20) + nudge, quarter(-20, 20), quarter(1, 12) + 0.125f * static_cast<float>(k % 2), quarter(1, 12),
                               static_cast<float>(k), k));
    }
    NavGrid g;
    g.build(regions, {}, 0.25f);
    const float tol = 1e-4f * 0.25f;
    for (int j = 0; j < g.depth(); ++j)
      for (int i = 0; i < g.width(); ++i) {
        float cx = g.origin().x + (static_cast<float>(i) + 0.5f) * 0.25f;
        float cz = g.origin().z + (static_cast<float>(j) + 0.5f) * 0.25f;
        int expected = -1;
        for (const WalkableRegion& r : regions)
          if (!(std::fabs(cx - r.area.x) > r.area.hx + tol) && !(std::fabs(cz - r.area.z) > r.area.hz + tol))
            expected = r.areaIndex;
        ASSERT_EQ(g.cellArea(i, j), expected) << "round " << round << ", cell " << i << ", " << j;
        if (expected >= 0) {
          ASSERT_EQ(g.cellHeight(i, j), static_cast<float>(expected));
        }
      }
  }
}

TEST(NavGrid, BadInputNamesTheItem) {
  NavGrid g;
  expectInvalid([&] { g.build({region(0, 0, 1, 1)}, {}, 0.3f); }, {"NavGrid::build", "cellSize", "0.3"});
  expectInvalid([&] { g.build({region(0, 0, 1, 1)}, {}, 0.0f); }, {"cellSize"});
  expectInvalid([&] { g.build({region(0, 0, 1, 1)}, {}, 0.25f, -1.0f); }, {"agentRadius", "-1"});
  expectInvalid([&] { g.build({region(0, 0, 1, 1), region(0, 0, 1, 1, 0, 32)}, {}); }, {"region 1", "areaIndex", "32"});
  expectInvalid([&] { g.build({region(0, 0, -1, 1)}, {}); }, {"region 0", "hx", "-1"});
  expectInvalid([&] { g.build({region(0, 0, 1, 1, NAN)}, {}); }, {"region 0 y", "nan"});
  expectInvalid([&] { g.build({region(0, 0, 1, 1)}, {Footprint{0, 0, 1, -2, 0}}); }, {"obstacle 0", "hz"});
  expectInvalid([&] { g.build({region(0, 0, 1e6f, 1e6f)}, {}); }, {"limit"});
  g.build({region(0, 0, 2, 2)}, {});
  expectInvalid([&] { g.removeCarver(42); }, {"NavGrid::removeCarver", "42"});
  expectInvalid([&] { g.addCarver(Footprint{INFINITY, 0, 1, 1, 0}); }, {"addCarver", "footprint x"});
  Vec3 out;
  expectInvalid([&] { g.samplePosition({0, 0, 0}, -1.0f, -1, out); }, {"samplePosition", "maxDistance"});
  expectInvalid([&] { g.samplePosition({NAN, 0, 0}, 1.0f, -1, out); }, {"samplePosition", "point"});
  expectInvalid([&] { g.cellWalkable(-1, 0); }, {"cellWalkable", "outside"});
}

TEST(NavGrid, SamplePositionWithinDistanceAndAreas) {
  NavGrid g;
  // Area 0 on the left (x in [-4, 0]), area 3 on the right (x in [2, 6]) one metre up, a gap between.
  g.build({region(-2, 0, 2, 2, 0, 0), region(4, 0, 2, 2, 1, 3)}, {});
  Vec3 out;
  struct Case {
    Vec3 p;
    float maxDistance;
    int mask;
    bool found;
    Vec3 expected;
  };
  const Case cases[] = {
      {{-1, 0.3f, 1}, 0.5f, -1, true, {-1, 0, 1}},        // on the grid: straight down
      {{-1, 0.6f, 1}, 0.5f, -1, false, {}},               // too high above it
      {{0.5f, 0, 1}, 0.6f, -1, true, {0, 0, 1}},          // in the gap, nearest border
      {{0.5f, 0, 1}, 0.4f, -1, false, {}},                // border beyond reach
      {{1.5f, 1, 1}, 0.6f, -1, true, {2, 1, 1}},          // height decides: the raised region is nearer
      {{0.5f, 0, 1}, 2.0f, 1 << 3, true, {2, 1, 1}},      // mask skips area 0
      {{-1, 0, 1}, 2.0f, 1 << 3, false, {}},              // area 3 out of reach
      {{-1, 0, 1}, 10.0f, 0, false, {}},                  // empty mask
      {{-6, 0, 1}, 2.5f, 1, true, {-4, 0, 1}},            // outside the grid, beside it
      {{-20, 0, 1}, 2.5f, -1, false, {}},                 // far outside the grid
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "p=(" << c.p.x << "," << c.p.y << "," << c.p.z << ") max=" << c.maxDistance
                                    << " mask=" << c.mask);
    ASSERT_EQ(g.samplePosition(c.p, c.maxDistance, c.mask, out), c.found);
    if (!c.found) continue;
    EXPECT_NEAR(out.x, c.expected.x, 1e-3f);
    EXPECT_FLOAT_EQ(out.y, c.expected.y);
    EXPECT_NEAR(out.z, c.expected.z, 1e-3f);
    EXPECT_TRUE(g.isWalkable(out)) << "the point found lies inside its cell";
  }
  // An obstacle in the middle of a region: the nearest point is at its border.
  NavGrid o;
  o.build({region(0, 0, 4, 4)}, {Footprint{0, 0, 1, 1, 0}});
  ASSERT_TRUE(o.samplePosition({0.8f, 0, 0.1f}, 1.0f, -1, out));
  EXPECT_NEAR(out.x, 1.0f, 1e-3f);
  EXPECT_NEAR(out.z, 0.1f, 1e-3f);
  EXPECT_FALSE(o.samplePosition({0.1f, 0, 0.1f}, 0.8f, -1, out));
}

TEST(NavGrid, SamplePositionFindsTheNearestCellOfAllAtSeveralHeights) {
  // Ground, a raised stage on it, a lower pit beside it and a pillar: random points above,
  // below and beside them, against the nearest of every cell in 3D.
  NavGrid g;
  g.build({region(0, 0, 5, 5, 0), region(2, 2, 1.5f, 1.5f, 0.8f), region(-3.5f, -3, 1, 1.5f, -0.6f)},
          {Footprint{-1, 2, 0.6f, 0.6f, 0}});
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> across(-6.5f, 6.5f), up(-1.8f, 2.0f), reach(0.1f, 2.0f);
  const float cs = g.cellSize();
  int found = 0;
  for (int k = 0; k < 3000; ++k) {
    const Vec3 p{across(rng), up(rng), across(rng)};
    const float maxDistance = reach(rng);
    float best = INFINITY;
    for (int j = 0; j < g.depth(); ++j)
      for (int i = 0; i < g.width(); ++i) {
        if (!g.cellWalkable(i, j)) continue;
        float x0 = g.origin().x + static_cast<float>(i) * cs, z0 = g.origin().z + static_cast<float>(j) * cs;
        float dx = std::clamp(p.x, x0, x0 + cs) - p.x, dz = std::clamp(p.z, z0, z0 + cs) - p.z;
        float dy = p.y - g.cellHeight(i, j);
        best = std::min(best, std::sqrt(dx * dx + dz * dz + dy * dy));
      }
    SCOPED_TRACE(testing::Message() << "p=(" << p.x << "," << p.y << "," << p.z << ") max=" << maxDistance);
    if (std::fabs(best - maxDistance) < 1e-3f) continue;  // too close to the limit to call
    Vec3 out;
    ASSERT_EQ(g.samplePosition(p, maxDistance, -1, out), best <= maxDistance);
    if (best > maxDistance) continue;
    ++found;
    EXPECT_NEAR(distance(out, p), best, 1e-3f);
    EXPECT_TRUE(g.isWalkable(out));
  }
  EXPECT_GT(found, 500) << "most points find a cell";
}

TEST(NavGrid, HeightAndWalkabilityAreThoseOfTheCellUnderThePoint) {
  // Two regions at different heights with a gap between, an obstacle on one: points on cell
  // edges, in the gap, beyond every side of the grid and at random, against the cell found
  // from the grid's layout.
  NavGrid g;
  g.build({region(-2, 0, 2, 2, 0.5f), region(4, 1, 1.5f, 2, -1.25f)}, {Footprint{-2, 0, 0.5f, 0.5f, 0}});
  const float cs = g.cellSize(), ox = g.origin().x, oz = g.origin().z;
  // Height (7 off the regions) and walkability.
  auto expected = [&](Vec3 p) {
    const float ix = std::floor((p.x - ox) / cs), iz = std::floor((p.z - oz) / cs);
    if (ix < 0 || iz < 0 || ix >= static_cast<float>(g.width()) || iz >= static_cast<float>(g.depth()))
      return std::pair{7.0f, false};
    const int i = static_cast<int>(ix), j = static_cast<int>(iz);
    return std::pair{g.cellArea(i, j) < 0 ? 7.0f : g.cellHeight(i, j), g.cellWalkable(i, j)};
  };
  std::vector<Vec3> points = {{ox, 0, oz},
                              {ox - 1e-6f, 0, oz},
                              {ox + static_cast<float>(g.width()) * cs, 0, 0},
                              {0, 0, oz + static_cast<float>(g.depth()) * cs - 1e-4f},
                              {1, 0, 0},
                              {-1e9f, 0, 0},
                              {4, 0, 1e9f}};
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> across(-6, 8);
  for (int k = 0; k < 2000; ++k) points.push_back({across(rng), 0, across(rng)});
  for (int k = 0; k < 200; ++k) points.push_back({ox + static_cast<float>(k % 40) * cs, 0, oz + static_cast<float>(k / 10) * cs});
  int raised = 0, lowered = 0, blocked = 0;
  for (const Vec3& p : points) {
    const auto [height, walkable] = expected(p);
    const float h = g.heightAt(p, 7.0f);
    ASSERT_EQ(h, height) << "at (" << p.x << ", " << p.z << ")";
    ASSERT_EQ(g.isWalkable(p), walkable) << "at (" << p.x << ", " << p.z << ")";
    // Both in one look: the height only where walkable, else left as it was.
    float both = 7.0f;
    ASSERT_EQ(g.walkableHeight(p, both), walkable) << "at (" << p.x << ", " << p.z << ")";
    ASSERT_EQ(both, walkable ? height : 7.0f) << "at (" << p.x << ", " << p.z << ")";
    raised += h == 0.5f;
    lowered += h == -1.25f;
    blocked += h == 0.5f && !walkable;
  }
  EXPECT_GT(raised, 100);
  EXPECT_GT(lowered, 100);
  EXPECT_GT(blocked, 10);
}

TEST(NavGrid, CarversBlockWhileTheyExist) {
  NavGrid g;
  g.build({region(0, 0, 4, 4)}, {Footprint{-1, 0, 0.5f, 0.5f, 0}});
  const std::size_t open = g.walkableCellCount();
  std::uint64_t v0 = g.version();
  // Two carvers overlapping each other and the static obstacle.
  CarverId a = g.addCarver({-1, 0, 1, 1, 0});
  CarverId b = g.addCarver({0, 0, 1, 1, 0});
  EXPECT_NE(a, b);
  EXPECT_NE(g.version(), v0);
  EXPECT_FALSE(g.isWalkable({-0.1f, 0, 0}));
  EXPECT_FALSE(g.isWalkable({0.9f, 0, 0}));
  g.removeCarver(a);
  EXPECT_FALSE(g.isWalkable({-0.1f, 0, 0})) << "still under carver b";
  EXPECT_TRUE(g.isWalkable({-1.9f, 0, 0})) << "freed by a, covered by nothing else";
  EXPECT_FALSE(g.isWalkable({-1, 0, 0})) << "the static obstacle stays";
  EXPECT_FALSE(g.hasCarver(a));
  EXPECT_TRUE(g.hasCarver(b));
  g.removeCarver(b);
  EXPECT_EQ(g.walkableCellCount(), open);

  // Carvers survive a rebuild with their ids, and may be added before the first build.
  NavGrid late;
  CarverId c = late.addCarver({0, 0, 1, 1, 0});
  late.build({region(0, 0, 4, 4)}, {});
  EXPECT_FALSE(late.isWalkable({0, 0, 0}));
  late.build({region(0, 0, 4, 4)}, {});
  EXPECT_FALSE(late.isWalkable({0, 0, 0}));
  late.removeCarver(c);
  EXPECT_TRUE(late.isWalkable({0, 0, 0}));
}

TEST(NavGrid, ClearSegments) {
  NavGrid g;
  g.build({region(0, 0, 4, 4)}, {Footprint{0, 0, 0.5f, 0.5f, 0}});
  EXPECT_TRUE(g.isClear({-2, 0, -2}, {2, 0, -2}));
  EXPECT_FALSE(g.isClear({-2, 0, 0}, {2, 0, 0}));
  EXPECT_FALSE(g.isClear({-2, 0, 0.2f}, {2, 0, -0.2f}));
  EXPECT_TRUE(g.isClear({-2, 0, 1.2f}, {2, 0, 0.9f}));
  // Diagonal through the obstacle's corner point: the cells beside the corner are blocked.
  EXPECT_FALSE(g.isClear({1.5f, 0, -0.5f}, {-0.5f, 0, 1.5f}));
  EXPECT_TRUE(g.isClear({1.5f, 0, 1.5f}, {0.6f, 0, 0.6f}));
  EXPECT_FALSE(g.isClear({-2, 0, -2}, {5, 0, -2})) << "leaves the grid";
}

// isClear answers a segment over a wholly walkable block at once and walks the cells only
// otherwise: on a grid of scattered obstacles, after carving and uncarving (each a new grid
// version), it gives the cell walk's answer for random segments, short and long, some leaving
// the grid.
TEST(NavGrid, ClearSegmentsMatchTheCellWalk) {
  NavGrid g;
  std::vector<Footprint> obstacles;
  for (int k = 0; k < 12; ++k)
    obstacles.push_back({-8.0f + 1.4f * static_cast<float>(k), 3.0f * std::sin(static_cast<float>(k)), 0.4f, 0.3f, 17.0f * static_cast<float>(k)});
  g.build({region(0, 0, 10, 6), region(0, 8, 3, 3)}, obstacles);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-11, 11), z(-7, 12), near(-1.5f, 1.5f);
  auto walk = [&g](Vec3 a, Vec3 b) {
    const Vec3 o = g.origin();
    const float cs = g.cellSize();
    return engine::nav::detail::segmentCellsFree((a.x - o.x) / cs, (a.z - o.z) / cs, (b.x - o.x) / cs,
                                                 (b.z - o.z) / cs, g.width(), g.depth(), [&g](int i, int j) {
                                                   return i >= 0 && j >= 0 && i < g.width() && j < g.depth() &&
                                                          g.cellWalkable(i, j);
                                                 });
  };
  int clear = 0, blocked = 0;
  auto sweep = [&] {
    for (int k = 0; k < 4000; ++k) {
      const Vec3 a{x(rng), 0, z(rng)};
      const Vec3 b = k % 2 ? Vec3{x(rng), 0, z(rng)} : a + Vec3{near(rng), 0, near(rng)};
      const bool want = walk(a, b);
      ASSERT_EQ(g.isClear(a, b), want) << a.x << " " << a.z << " to " << b.x << " " << b.z;
      (want ? clear : blocked)++;
    }
  };
  sweep();
  const CarverId c = g.addCarver({0, 0, 3, 2, 30});
  sweep();
  g.removeCarver(c);
  sweep();
  EXPECT_GT(clear, 1000);
  EXPECT_GT(blocked, 1000);
}

}  // namespace
