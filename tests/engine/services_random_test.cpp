#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/services/random.h"

namespace {

using engine::Random;

// Pinned outputs, computed by an independent reference implementation: the web
// build (clang, libc++) must reproduce them bit for bit.
TEST(ServicesRandom, SequencesArePinnedAcrossPlatforms) {
  Random one(1);
  const std::vector<std::uint32_t> expected{0x650941ba, 0x54d30301, 0x25d2f321, 0x3fabdca9, 0x2ab8e0a6, 0xf9890067};
  for (std::uint32_t value : expected) EXPECT_EQ(one.nextU32(), value);

  Random zero(0);
  EXPECT_EQ(zero.nextU32(), 0xdec9045du);
  EXPECT_EQ(zero.nextU32(), 0x9a089d75u);

  Random ints(42);
  const std::vector<int> digits{4, 9, 0, 5, 6, 5, 6, 5, 8, 6, 7, 2};
  for (int d : digits) EXPECT_EQ(ints.range(0, 10), d);

  ints.seed(42);
  const std::vector<int> signedValues{-2, 2, -5, -1, 0, -1, 0, -1};
  for (int v : signedValues) EXPECT_EQ(ints.range(-5, 3), v);
  EXPECT_EQ(ints.range(INT_MIN, INT_MAX), 1420120137);

  Random floats(7);
  const std::vector<std::uint32_t> floatBits{0x3e673273, 0xbe173a95, 0x4001e017, 0x403b9eaf, 0x3f24b6ef, 0xbf6e4f1f};
  for (std::uint32_t bits : floatBits) EXPECT_EQ(std::bit_cast<std::uint32_t>(floats.range(-2.5f, 4.0f)), bits);
}

TEST(ServicesRandom, SeedRestartsTheSequence) {
  Random a(99);
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 8; ++i) first.push_back(a.nextU32());
  a.seed(99);
  for (std::uint32_t v : first) EXPECT_EQ(a.nextU32(), v);

  Random b(100);
  a.seed(99);
  int same = 0;
  for (int i = 0; i < 8; ++i) same += a.nextU32() == b.nextU32() ? 1 : 0;
  EXPECT_LT(same, 2);
}

TEST(ServicesRandom, IntRangeStaysInBoundsAndEmptyRangesDrawNothing) {
  struct Case { int lo, hi; };
  const Case cases[] = {{0, 1}, {0, 2}, {-3, 4}, {100, 8000}, {INT_MIN, INT_MIN + 3}, {INT_MAX - 2, INT_MAX},
                        {INT_MIN, INT_MAX}};
  Random r(5);
  for (const Case& c : cases) {
    for (int i = 0; i < 2000; ++i) {
      const int v = r.range(c.lo, c.hi);
      ASSERT_GE(v, c.lo) << c.lo << ".." << c.hi;
      ASSERT_LT(v, c.hi) << c.lo << ".." << c.hi;
    }
  }

  // range(0, 2) reaches both values; range(5, 5) and range(5, 1) give 5 and leave the sequence alone.
  bool seen[2] = {false, false};
  for (int i = 0; i < 64; ++i) seen[r.range(0, 2)] = true;
  EXPECT_TRUE(seen[0] && seen[1]);

  Random drawn(11), untouched(11);
  EXPECT_EQ(drawn.range(5, 5), 5);
  EXPECT_EQ(drawn.range(5, 1), 5);
  EXPECT_EQ(drawn.range(INT_MAX, INT_MIN), INT_MAX);
  EXPECT_EQ(drawn.nextU32(), untouched.nextU32());
}

// A span of 3 * 2^30 is where shortcuts show: plain modulo puts half the results
// below 2^30 (instead of a third), and multiply-shift without rejection makes
// multiples of 3 turn up half the time (instead of a third).
TEST(ServicesRandom, IntRangeIsUnbiasedForAwkwardSpans) {
  Random r(2024);
  const std::int64_t width = std::int64_t{3} << 30;
  const int lo = INT_MIN;
  const int hi = static_cast<int>(INT_MIN + width);
  const int draws = 30000;
  int lowThird = 0, multiplesOfThree = 0;
  for (int i = 0; i < draws; ++i) {
    const std::int64_t offset = static_cast<std::int64_t>(r.range(lo, hi)) - lo;
    if (offset < (std::int64_t{1} << 30)) ++lowThird;
    if (offset % 3 == 0) ++multiplesOfThree;
  }
  EXPECT_NEAR(lowThird / double(draws), 1.0 / 3.0, 0.02);
  EXPECT_NEAR(multiplesOfThree / double(draws), 1.0 / 3.0, 0.02);

  // Small span: every face of a die within a few percent.
  int counts[6] = {};
  for (int i = 0; i < 60000; ++i) ++counts[r.range(1, 7) - 1];
  for (int c : counts) EXPECT_NEAR(c, 10000, 400);
}

TEST(ServicesRandom, FloatRangeStaysWithinClosedBounds) {
  struct Case { float lo, hi; };
  const Case cases[] = {{0.0f, 1.0f}, {-2.5f, 4.0f}, {-0.1f, 0.3f}, {1.0f, 1.0f + FLT_EPSILON},
                        {3.0f, -3.0f}, {-FLT_MAX, FLT_MAX}, {1e-30f, 2e-30f}};
  Random r(3);
  for (const Case& c : cases) {
    const float lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
    double sum = 0;
    for (int i = 0; i < 4000; ++i) {
      const float v = r.range(c.lo, c.hi);
      ASSERT_GE(v, lo) << c.lo << ".." << c.hi;
      ASSERT_LE(v, hi) << c.lo << ".." << c.hi;
      sum += v;
    }
    // The mean sits near the middle: the draw spreads over the whole range.
    const double mid = 0.5 * double(lo) + 0.5 * double(hi);
    EXPECT_NEAR(sum / 4000, mid, (double(hi) - double(lo)) * 0.03) << c.lo << ".." << c.hi;
  }
  EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
}

TEST(ServicesRandom, FloatRangeRejectsNonFiniteBounds) {
  Random r;
  EXPECT_THROW(r.range(0.0f, INFINITY), std::invalid_argument);
  EXPECT_THROW(r.range(NAN, 1.0f), std::invalid_argument);
}

// Uniform in the ball means uniform in volume: an eighth of the points lie within
// radius 1/2 (a random direction times a uniform radius would put half there).
TEST(ServicesRandom, InsideUnitSphereIsUniformInTheBall) {
  Random r(8);
  const int draws = 40000;
  int inner = 0;
  engine::Vec3 sum{};
  for (int i = 0; i < draws; ++i) {
    const engine::Vec3 p = r.insideUnitSphere();
    ASSERT_LE(p.sqrMagnitude(), 1.0f);
    if (p.sqrMagnitude() <= 0.25f) ++inner;
    sum += p;
  }
  EXPECT_NEAR(inner / double(draws), 0.125, 0.01);
  EXPECT_NEAR(sum.x / draws, 0.0, 0.02);
  EXPECT_NEAR(sum.y / draws, 0.0, 0.02);
  EXPECT_NEAR(sum.z / draws, 0.0, 0.02);
}

}  // namespace
