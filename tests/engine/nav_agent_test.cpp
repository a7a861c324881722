// The agent mover, driven frame by frame at 1/60 s: arrival, stopping distance, speed and turn
// limits, a destination moved on every frame, grid changes and external moves.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/nav/nav_grid.h"

namespace {

using engine::Vec3;
using engine::nav::AgentMover;
using engine::nav::AgentSettings;
using engine::nav::Footprint;
using engine::nav::NavGrid;
using engine::nav::WalkableRegion;

constexpr float kDt = 1.0f / 60.0f;

float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A 20 m square with a 10 m wall across the middle (z = 0, x in [-5, 5]).
class NavMover : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.build({{{0, 0, 10, 10, 0}, 0, 0}}, {Footprint{0, 0, 5, 0.5f, 0}}, 0.25f, 0.25f);
  }

  // Advances until the mover has no path (or the frame limit); returns the frames taken and
  // checks that every position on the way is walkable.
  int walk(AgentMover& m, Vec3& pos, float& heading, const AgentSettings& s, int maxFrames = 3000) {
    int frames = 0;
    while (m.hasPath() && frames < maxFrames) {
      m.advance(grid, kDt, s, pos, heading);
      ++frames;
      EXPECT_TRUE(grid.isWalkable(pos)) << "frame " << frames << " at (" << pos.x << "," << pos.z << ")";
    }
    return frames;
  }

  NavGrid grid;
};

TEST_F(NavMover, ReachesItsDestinationAroundTheWall) {
  AgentMover m;
  Vec3 pos{0, 0, -4};
  float heading = 0;
  ASSERT_TRUE(m.setDestination(grid, pos, {1, 0, 4}));
  EXPECT_TRUE(m.hasPath()) << "answers in the same frame";
  EXPECT_EQ(m.destination(), (Vec3{1, 0, 4}));
  AgentSettings s;
  int frames = walk(m, pos, heading, s);
  EXPECT_FALSE(m.hasPath());
  EXPECT_NEAR(pos.x, 1.0f, 1e-3f);
  EXPECT_NEAR(pos.z, 4.0f, 1e-3f);
  EXPECT_EQ(m.velocity(), (Vec3{}));
  // About 13.3 m at 3.5 m/s, plus speeding up and braking at 8 m/s^2 (about 0.44 s).
  float seconds = static_cast<float>(frames) * kDt;
  EXPECT_GT(seconds, 13.3f / 3.5f);
  EXPECT_LT(seconds, 13.3f / 3.5f + 0.6f);
  // Nothing more happens without a path.
  m.advance(grid, kDt, s, pos, heading);
  EXPECT_NEAR(pos.z, 4.0f, 1e-3f);

  // Pushed into the wall's margin, the agent first steps straight out to the nearest walkable
  // point, then goes on.
  pos = {1, 0, 0.6f};
  ASSERT_TRUE(m.setDestination(grid, pos, {1, 0, 4}));
  for (int f = 0; f < 60 && !grid.isWalkable(pos); ++f) {
    float z = pos.z;
    m.advance(grid, kDt, s, pos, heading);
    EXPECT_NEAR(pos.x, 1.0f, 1e-3f);
    EXPECT_GT(pos.z, z);
  }
  walk(m, pos, heading, s);
  EXPECT_NEAR(pos.z, 4.0f, 1e-3f);
}

TEST_F(NavMover, StopsAtTheStoppingDistance) {
  AgentMover m;
  AgentSettings s;
  s.stoppingDistance = 2.0f;
  Vec3 pos{-8, 0, -6};
  float heading = 0;
  ASSERT_TRUE(m.setDestination(grid, pos, {8, 0, -6}));
  walk(m, pos, heading, s);
  EXPECT_FALSE(m.hasPath());
  EXPECT_NEAR(pos.x, 6.0f, 1e-3f);
  EXPECT_NEAR(pos.z, -6.0f, 1e-3f);

  // Asked again while already within the stopping distance: a path for this frame, none after.
  ASSERT_TRUE(m.setDestination(grid, pos, {7, 0, -6}));
  EXPECT_TRUE(m.hasPath());
  m.advance(grid, kDt, s, pos, heading);
  EXPECT_FALSE(m.hasPath());
  EXPECT_NEAR(pos.x, 6.0f, 1e-3f);

  // The stopping distance counts along the path: round the wall end the agent stops 2 m of path
  // before the end, nearer than 2 m in a straight line.
  const Vec3 end{4.5f, 0, 1.5f};
  pos = {0, 0, -1.5f};
  ASSERT_TRUE(m.setDestination(grid, pos, end));
  walk(m, pos, heading, s);
  EXPECT_LT(flat(pos, end), 1.9f);
  std::vector<Vec3> rest;
  ASSERT_TRUE(grid.findPath(pos, end, rest));
  float along = 0;
  for (std::size_t i = 1; i < rest.size(); ++i) along += flat(rest[i - 1], rest[i]);
  EXPECT_NEAR(along, 2.0f, 0.02f);
}

TEST_F(NavMover, SpeedsUpBrakesAndTurnsWithinItsLimits) {
  AgentMover m;
  AgentSettings s;  // 3.5 m/s, 8 m/s^2, 120 deg/s
  Vec3 pos{-8, 0, -6};
  float heading = 0;  // facing +z; the way is +x
  ASSERT_TRUE(m.setDestination(grid, pos, {8, 0, -6}));
  for (int f = 0; f < 15; ++f) m.advance(grid, kDt, s, pos, heading);
  EXPECT_NEAR(m.velocity().magnitude(), 2.0f, 1e-3f) << "8 m/s^2 for 0.25 s";
  EXPECT_NEAR(heading, 30.0f, 1e-3f) << "120 deg/s for 0.25 s";
  EXPECT_NEAR(pos.x, -8.0f + 0.5f * 8.0f * 0.25f * 0.25f + 0.5f * 2.0f / 60.0f, 0.02f);
  for (int f = 0; f < 60; ++f) m.advance(grid, kDt, s, pos, heading);
  EXPECT_NEAR(m.velocity().magnitude(), 3.5f, 1e-4f) << "capped at speed";
  EXPECT_NEAR(m.velocity().x, 3.5f, 1e-4f);
  EXPECT_NEAR(heading, 90.0f, 1e-3f);
  // Braking: never faster than the speed that still stops at the end.
  float lastSpeed = 3.5f;
  while (m.hasPath()) {
    m.advance(grid, kDt, s, pos, heading);
    float v = m.velocity().magnitude();
    if (!m.hasPath()) break;
    float before = 8.0f - pos.x + v * kDt;  // distance left at the start of the frame
    EXPECT_LE(v * v, 2.0f * 8.0f * before + 1e-3f);
    EXPECT_LE(v, lastSpeed + 1e-4f);
    lastSpeed = v;
  }
  EXPECT_NEAR(pos.x, 8.0f, 1e-4f);
}

TEST_F(NavMover, FollowsADestinationMovedEveryFrame) {
  AgentMover m;
  AgentSettings s;
  s.stoppingDistance = 1.0f;
  Vec3 pos{-8, 0, -8};
  float heading = 0;
  // The target walks along z = -3 toward +x, then round the wall end and back along z = +3.
  auto target = [](int f) {
    float t = static_cast<float>(f) * kDt * 2.0f;  // 2 m/s
    if (t < 14) return Vec3{-7 + t, 0, -3};
    if (t < 20) return Vec3{7, 0, -3 + (t - 14)};
    return Vec3{7 - (t - 20), 0, 3};
  };
  std::vector<Vec3> corners;
  for (int f = 0; f < 900; ++f) {
    Vec3 t = target(f);
    m.setDestination(grid, pos, t);
    EXPECT_EQ(m.destination(), t) << "frame " << f;
    if (m.hasPath()) {
      corners = m.corners();
      ASSERT_FALSE(corners.empty());
      EXPECT_EQ(corners.back(), t) << "frame " << f;
      Vec3 from = pos;
      for (const Vec3& c : corners) {
        EXPECT_TRUE(grid.isClear(from, c)) << "frame " << f;
        from = c;
      }
    }
    m.advance(grid, kDt, s, pos, heading);
    EXPECT_TRUE(grid.isWalkable(pos)) << "frame " << f;
  }
  EXPECT_LT(flat(pos, target(899)), 1.5f) << "caught up";
  // 30 m of target motion: a full search about every kRepathDistance, not every frame.
  EXPECT_LT(m.searchCount(), 100u);
  EXPECT_GT(m.searchCount(), 10u);
}

TEST_F(NavMover, ReplansWhenTheGridChangesOrItIsMoved) {
  AgentMover m;
  AgentSettings s;
  Vec3 pos{-8, 0, -6};
  float heading = 0;
  ASSERT_TRUE(m.setDestination(grid, pos, {8, 0, -6}));
  for (int f = 0; f < 30; ++f) m.advance(grid, kDt, s, pos, heading);
  auto searches = m.searchCount();

  // A carver away from the path: the path stays, no new search.
  auto away = grid.addCarver({0, 8, 1, 1, 0});
  m.advance(grid, kDt, s, pos, heading);
  EXPECT_EQ(m.searchCount(), searches);
  // A carver across the way: the agent goes round it.
  auto across = grid.addCarver({2, -6, 0.5f, 2, 0});
  int frames = walk(m, pos, heading, s);
  EXPECT_EQ(m.searchCount(), searches + 1);
  EXPECT_LT(frames, 600);
  EXPECT_NEAR(pos.x, 8.0f, 1e-3f);
  grid.removeCarver(away);
  grid.removeCarver(across);

  // Snapped elsewhere by someone else: it plans again from there.
  ASSERT_TRUE(m.setDestination(grid, pos, {-8, 0, 6}));
  m.advance(grid, kDt, s, pos, heading);
  pos = {8, 0, 6};
  walk(m, pos, heading, s);
  EXPECT_NEAR(pos.x, -8.0f, 1e-3f);
  EXPECT_NEAR(pos.z, 6.0f, 1e-3f);

  // Sealed off while walking: no path, the agent stops.
  ASSERT_TRUE(m.setDestination(grid, pos, {8, 0, 6}));
  grid.addCarver({6, 6, 0.3f, 4.5f, 0});
  m.advance(grid, kDt, s, pos, heading);
  EXPECT_TRUE(m.hasPath()) << "there is still a way round below the carver";
  grid.addCarver({6, -4.5f, 0.3f, 5.75f, 0});
  m.advance(grid, kDt, s, pos, heading);
  EXPECT_FALSE(m.hasPath());
  EXPECT_EQ(m.velocity(), (Vec3{}));
  EXPECT_FALSE(m.setDestination(grid, pos, {8, 0, 6}));
  EXPECT_EQ(m.destination(), (Vec3{8, 0, 6}));
}

// The moved-by-someone-else test compares the squared ground distance with a bound instead of
// taking its root: it must decide as the root would, for every float from 0.24 to 0.26 (the
// turning point is 0.25 and a float or two above it) and the ends of the range.
TEST(NavMoverRepath, SquaredBoundDecidesAsTheRootWould) {
  auto same = [](float squared) {
    return AgentMover::beyondRepathDistance(squared) == (std::sqrt(squared) > AgentMover::kRepathDistance);
  };
  for (float x = 0.24f; x <= 0.26f; x = std::nextafter(x, 1.0f)) ASSERT_TRUE(same(x)) << x;
  for (float x : {0.0f, 1e-45f, 0.0625f, 1.0f, 3.4028235e38f, INFINITY, NAN}) ASSERT_TRUE(same(x)) << x;
}

TEST_F(NavMover, FollowsTheRegionHeight) {
  NavGrid g;
  g.build({{{-5, 0, 5, 2, 0}, 0.0f, 0}, {{5, 0, 5, 2, 0}, 2.0f, 0}}, {});
  AgentMover m;
  Vec3 pos{-4, 0, 0};
  float heading = 90;
  ASSERT_TRUE(m.setDestination(g, pos, {4, 0, 0}));
  AgentSettings s;
  while (m.hasPath()) {
    m.advance(g, kDt, s, pos, heading);
    EXPECT_FLOAT_EQ(pos.y, pos.x < 0 ? 0.0f : 2.0f);
  }
  EXPECT_FLOAT_EQ(pos.y, 2.0f);
}

TEST_F(NavMover, RejectsBadInput) {
  AgentMover m;
  Vec3 pos{-8, 0, -6};
  float heading = 0;
  ASSERT_TRUE(m.setDestination(grid, pos, {8, 0, -6}));
  AgentSettings s;
  EXPECT_THROW(m.advance(grid, -kDt, s, pos, heading), std::invalid_argument);
  s.speed = -1;
  try {
    m.advance(grid, kDt, s, pos, heading);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "AgentMover::advance: speed is -1, expected 0 or more");
  }
  EXPECT_THROW(m.setDestination(grid, pos, {NAN, 0, 0}), std::invalid_argument);
  m.resetPath();
  EXPECT_FALSE(m.hasPath());
}

}  // namespace
