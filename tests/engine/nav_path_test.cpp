// Path search: detours around obstacles, clear legs on a cluttered map, carving, sealed regions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "engine/nav/nav_grid.h"

namespace {

using engine::Vec3;
using engine::nav::CarverId;
using engine::nav::Footprint;
using engine::nav::NavGrid;
using engine::nav::WalkableRegion;

WalkableRegion region(float x, float z, float hx, float hz, float y = 0) { return {{x, z, hx, hz, 0}, y, 0}; }

float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float length(const std::vector<Vec3>& path) {
  float l = 0;
  for (std::size_t i = 1; i < path.size(); ++i) l += flat(path[i - 1], path[i]);
  return l;
}

// Walks every leg in small steps and reports the first point that is not on a walkable cell.
::testing::AssertionResult legsWalkable(const NavGrid& g, const std::vector<Vec3>& path) {
  const float step = g.cellSize() / 16;
  for (std::size_t i = 1; i < path.size(); ++i) {
    Vec3 a = path[i - 1], b = path[i];
    int n = std::max(1, static_cast<int>(std::ceil(flat(a, b) / step)));
    for (int k = 0; k <= n; ++k) {
      Vec3 p = engine::lerp(a, b, static_cast<float>(k) / static_cast<float>(n));
      if (!g.isWalkable(p))
        return ::testing::AssertionFailure()
               << "leg " << i << " (" << a.x << "," << a.z << ")-(" << b.x << "," << b.z << ") crosses a blocked cell at ("
               << p.x << "," << p.z << ")";
    }
    if (!g.isClear(a, b)) return ::testing::AssertionFailure() << "leg " << i << " touches a blocked cell";
  }
  return ::testing::AssertionSuccess();
}

// Length of the shortest 8-way walk between the centres of the cells under a and b that keeps
// half a cell from blocked cells, as paths do: each step runs through a square of four walkable
// cells (Dijkstra); infinity when there is none.
float gridWalk(const NavGrid& g, Vec3 a, Vec3 b) {
  const int w = g.width(), d = g.depth();
  auto walkable = [&](int i, int j) { return i >= 0 && j >= 0 && i < w && j < d && g.cellWalkable(i, j); };
  auto block = [&](int i, int j) {
    return walkable(i, j) && walkable(i + 1, j) && walkable(i, j + 1) && walkable(i + 1, j + 1);
  };
  auto cellOf = [&](Vec3 p) {
    int i = static_cast<int>(std::floor((p.x - g.origin().x) / g.cellSize()));
    int j = static_cast<int>(std::floor((p.z - g.origin().z) / g.cellSize()));
    return j * w + i;
  };
  std::vector<float> dist(static_cast<std::size_t>(w * d), INFINITY);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  int from = cellOf(a), to = cellOf(b);
  dist[from] = 0;
  open.push({0, from});
  while (!open.empty()) {
    auto [dc, c] = open.top();
    open.pop();
    if (dc > dist[c]) continue;
    if (c == to) return dc;
    int i = c % w, j = c / w;
    for (int dj = -1; dj <= 1; ++dj)
      for (int di = -1; di <= 1; ++di) {
        int ni = i + di, nj = j + dj;
        if ((di == 0 && dj == 0) || !walkable(ni, nj)) continue;
        int bi = std::min(i, ni), bj = std::min(j, nj);
        bool ok = di != 0 && dj != 0 ? block(bi, bj)
                  : di != 0          ? block(bi, j - 1) || block(bi, j)
                                     : block(i - 1, bj) || block(i, bj);
        if (!ok) continue;
        float nd = dc + g.cellSize() * ((di != 0 && dj != 0) ? std::sqrt(2.0f) : 1.0f);
        int n = nj * w + ni;
        if (nd < dist[n]) {
          dist[n] = nd;
          open.push({nd, n});
        }
      }
  }
  return INFINITY;
}

TEST(NavPath, GoesAroundAWall) {
  NavGrid g;
  // A 10 m wall across a 20 m square; the way round is past either end.
  g.build({region(0, 0, 10, 10)}, {Footprint{0, 0, 5, 0.5f, 0}}, 0.25f, 0.25f);
  std::vector<Vec3> path;
  ASSERT_TRUE(g.findPath({0, 0, -4}, {1, 0, 4}, path));
  ASSERT_GE(path.size(), 4u) << "two corners, one at each end of the wall";
  EXPECT_EQ(path.front(), (Vec3{0, 0, -4}));
  EXPECT_EQ(path.back(), (Vec3{1, 0, 4}));
  EXPECT_TRUE(legsWalkable(g, path));
  // The wall grown by the radius ends at x = 5.25. Round that end the way is 13.0 m through the
  // exact corners and 13.3 m through the nearest cell centres; round the other end it is 15 m.
  EXPECT_GT(length(path), 13.0f);
  EXPECT_LT(length(path), 13.5f);
  for (std::size_t i = 1; i + 1 < path.size(); ++i) EXPECT_GT(path[i].x, 5.25f);

  // Open ground: the straight line, no corners.
  ASSERT_TRUE(g.findPath({-8, 0, -8}, {8, 0, -3}, path));
  EXPECT_EQ(path.size(), 2u);
}

TEST(NavPath, LegsStayClearOnAClutteredMap) {
  // A 30 m square with turned buildings, a wall with gaps and posts; seeded random pairs.
  std::vector<Footprint> obstacles = {
      {-8, -8, 3, 2, 30}, {6, -7, 2.5f, 4, -20}, {-7, 6, 4, 1.5f, 75}, {7, 7, 3, 3, 45},
      {0, 0, 0.2f, 6, 0},                        // wall along z with gaps at both ends
      {0, 9, 0.2f, 2, 0},  {0, -9, 0.2f, 2, 0},
  };
  for (int i = 0; i < 12; ++i)
    obstacles.push_back({-12.0f + 2.0f * static_cast<float>(i), 12, 0.3f, 0.3f, 10.0f * static_cast<float>(i)});
  NavGrid g;
  g.build({region(0, 0, 15, 15)}, obstacles, 0.25f, 0.3f);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-15, 15);
  std::vector<Vec3> path;
  int found = 0;
  float ratioSum = 0;
  int compared = 0;
  for (int k = 0; k < 300; ++k) {
    Vec3 a{u(rng), 0, u(rng)}, b{u(rng), 0, u(rng)};
    SCOPED_TRACE(testing::Message() << "from (" << a.x << "," << a.z << ") to (" << b.x << "," << b.z << ")");
    if (!g.findPath(a, b, path)) {
      ADD_FAILURE() << "everything is connected here";
      continue;
    }
    ++found;
    Vec3 sa, sb;
    ASSERT_TRUE(g.nearestWalkable(a, sa));
    ASSERT_TRUE(g.nearestWalkable(b, sb));
    EXPECT_EQ(path.front(), sa);
    EXPECT_EQ(path.back(), sb);
    EXPECT_TRUE(legsWalkable(g, path));
    EXPECT_GE(length(path), flat(sa, sb) - 1e-3f);
    // Against the best 8-way walk between the same cells: legs at any angle usually make the
    // path shorter; the search may settle for a way round that is a few percent longer.
    // (An end on a spot too narrow for the walk is joined to wider ground by a straight step.)
    float walk = gridWalk(g, sa, sb);
    if (walk == INFINITY) continue;
    EXPECT_LE(length(path), 1.06f * walk + g.cellSize());
    ratioSum += length(path) / std::max(walk, 1.0f);
    ++compared;
  }
  EXPECT_EQ(found, 300);
  EXPECT_GT(compared, 250);
  EXPECT_LT(ratioSum / static_cast<float>(compared), 0.98f);
}

TEST(NavPath, CarvingBlocksAndUncarvingOpens) {
  NavGrid g;
  // Two rooms joined by a 2 m door in a wall at z = 0.
  g.build({region(0, 0, 6, 6)}, {Footprint{-3.5f, 0, 2.5f, 0.25f, 0}, Footprint{3.5f, 0, 2.5f, 0.25f, 0}});
  std::vector<Vec3> path;
  const Vec3 a{0, 0, -4}, b{0, 0, 4};
  ASSERT_TRUE(g.findPath(a, b, path));
  EXPECT_EQ(path.size(), 2u) << "straight through the door";

  CarverId door = g.addCarver({0, 0, 1.2f, 0.3f, 0});
  EXPECT_FALSE(g.findPath(a, b, path));
  EXPECT_TRUE(path.empty());
  ASSERT_TRUE(g.findPath(a, {3, 0, -2}, path)) << "the near room is still reachable";
  EXPECT_TRUE(legsWalkable(g, path));

  g.removeCarver(door);
  ASSERT_TRUE(g.findPath(a, b, path));
  EXPECT_TRUE(legsWalkable(g, path));
  EXPECT_NEAR(length(path), 8.0f, 1e-3f);
}

// A grid carved and uncarved step by step plans exactly as one built afresh with the carvers
// left at each step: the path graph rebuilt after a change keeps nothing from before it.
TEST(NavPath, RebuildsAfterCarvingPlanAsAFreshGrid) {
  const std::vector<Footprint> obstacles = {
      {-8, -8, 3, 2, 30}, {6, -7, 2.5f, 4, -20}, {-7, 6, 4, 1.5f, 75}, {7, 7, 3, 3, 45},
      {0, 0, 0.2f, 6, 0}, {0, 9, 0.2f, 2, 0},    {0, -9, 0.2f, 2, 0},
  };
  const std::vector<WalkableRegion> regions = {region(0, 0, 15, 15)};
  // Fences across both gaps of the wall, a turned block on open ground, one over a building.
  const Footprint fences[] = {{0, 6.5f, 0.3f, 1, 0}, {0, -6.5f, 0.3f, 1, 0}, {3, 0, 1.5f, 0.5f, 33}, {7, 7, 1, 1, 0}};
  // Each step adds (+k) or removes (-k) fence k - 1.
  const int steps[] = {+1, +2, +3, -1, +4, -3, -2, +1, -4, -1};
  NavGrid carved;
  carved.build(regions, obstacles, 0.25f, 0.3f);
  CarverId ids[4] = {};
  bool in[4] = {};
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-15, 15);
  std::vector<Vec3> a, b;
  for (int step : steps) {
    const int k = std::abs(step) - 1;
    if (step > 0) {
      ids[k] = carved.addCarver(fences[k]);
    } else {
      carved.removeCarver(ids[k]);
    }
    in[k] = step > 0;
    NavGrid fresh;
    fresh.build(regions, obstacles, 0.25f, 0.3f);
    for (int f = 0; f < 4; ++f)
      if (in[f]) fresh.addCarver(fences[f]);
    SCOPED_TRACE(testing::Message() << "after step " << step);
    EXPECT_EQ(carved.rectangleCount(), fresh.rectangleCount());
    for (int q = 0; q < 40; ++q) {
      const Vec3 from{u(rng), 0, u(rng)}, to{u(rng), 0, u(rng)};
      ASSERT_EQ(carved.findPath(from, to, a), fresh.findPath(from, to, b));
      ASSERT_EQ(a, b) << "from (" << from.x << "," << from.z << ") to (" << to.x << "," << to.z << ")";
    }
  }
}

TEST(NavPath, NoPathIntoASealedRegion) {
  NavGrid g;
  // A closed pen in the middle of open ground, and a separate island region.
  g.build({region(0, 0, 8, 8), region(20, 0, 2, 2)},
          {Footprint{0, 2, 2.25f, 0.25f, 0}, Footprint{0, -2, 2.25f, 0.25f, 0}, Footprint{2, 0, 0.25f, 2.25f, 0},
           Footprint{-2, 0, 0.25f, 2.25f, 0}});
  std::vector<Vec3> path;
  EXPECT_FALSE(g.findPath({-6, 0, -6}, {0, 0, 0}, path));
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(g.findPath({-6, 0, -6}, {20, 0, 0}, path));
  EXPECT_FALSE(g.findPath({0, 0, 0}, {6, 0, 6}, path)) << "nor out of it";
  ASSERT_TRUE(g.findPath({-0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, path)) << "inside the pen is fine";
  ASSERT_TRUE(g.findPath({-6, 0, -6}, {6, 0, 6}, path));
  EXPECT_TRUE(legsWalkable(g, path));

  // An end inside an obstacle moves to the nearest walkable point, outside the pen here.
  ASSERT_TRUE(g.findPath({-6, 0, -6}, {-2.1f, 0, 0}, path));
  EXPECT_NEAR(path.back().x, -2.25f, 1e-2f);
  EXPECT_TRUE(g.isWalkable(path.back()));

  NavGrid empty;
  EXPECT_FALSE(empty.findPath({0, 0, 0}, {1, 0, 1}, path));
}

TEST(NavPath, NarrowPassages) {
  // A barrier across a 10 m square at z = 0 with one opening; paths keep half a cell from
  // blocked cells, so they need an opening two cells wide, or two such squares meeting at a corner.
  struct Case {
    const char* name;
    std::vector<Footprint> barrier;
    bool found;
  };
  const Case cases[] = {
      {"gap of two cells", {{-2.625f, 0, 2.375f, 0.25f, 0}, {2.625f, 0, 2.375f, 0.25f, 0}}, true},
      {"gap of one cell", {{-2.5f, 0, 2.5f, 0.25f, 0}, {2.625f, 0, 2.375f, 0.25f, 0}}, false},
      // Open cells x in [0, 0.5] for z in [0, 0.25], [0, 0.75] for z in [0.25, 0.5] and
      // [0.25, 0.75] for z in [0.5, 0.75]: two 2 x 2 blocks sharing one cell diagonally.
      {"diagonal pinch",
       {{-2.5f, 0.25f, 2.5f, 0.25f, 0}, {-2.375f, 0.625f, 2.625f, 0.125f, 0}, {2.75f, 0.125f, 2.25f, 0.125f, 0},
        {2.875f, 0.5f, 2.125f, 0.25f, 0}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavGrid g;
    g.build({region(0, 0, 5, 5)}, c.barrier);
    std::vector<Vec3> path;
    ASSERT_EQ(g.findPath({0.3f, 0, -3}, {0.3f, 0, 3}, path), c.found);
    if (!c.found) continue;
    EXPECT_TRUE(legsWalkable(g, path));
    EXPECT_LT(length(path), 6.2f);
  }
}

TEST(NavPath, PointsTakeTheRegionHeight) {
  NavGrid g;
  // A raised deck beside the ground, with a pillar forcing a corner on the deck.
  g.build({region(-5, 0, 5, 5, 0), region(5, 0, 5, 5, 1.5f)}, {Footprint{5, 0, 1, 3, 0}});
  std::vector<Vec3> path;
  ASSERT_TRUE(g.findPath({-3, 7, 0}, {8, -2, 0}, path));
  EXPECT_FLOAT_EQ(path.front().y, 0.0f);
  EXPECT_FLOAT_EQ(path.back().y, 1.5f);
  ASSERT_GE(path.size(), 3u);
  for (std::size_t i = 1; i + 1 < path.size(); ++i) EXPECT_FLOAT_EQ(path[i].y, path[i].x < 0 ? 0.0f : 1.5f);
}

}  // namespace
