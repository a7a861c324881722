#include "engine/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/math.h"

namespace {

namespace pm = engine::portable;

// Over a sweep of angles the portable functions agree with the C library's to a few units in
// the last place: they may differ in the last bit, never in the value.
TEST(PortableMath, AgreesWithTheLibraryAcrossTheRange) {
  float worstSin = 0, worstAtan = 0, worstInverse = 0;
  for (int i = -20000; i <= 20000; ++i) {
    const float a = static_cast<float>(i) * 0.0017f;  // about -34 to 34 radians
    worstSin = std::max(worstSin, std::fabs(pm::sin(a) - std::sin(a)));
    worstSin = std::max(worstSin, std::fabs(pm::cos(a) - std::cos(a)));
    const float y = std::sin(a) * static_cast<float>(1 + (i % 7)), x = std::cos(a * 1.3f);
    worstAtan = std::max(worstAtan, std::fabs(pm::atan2(y, x) - std::atan2(y, x)));
    const float s = static_cast<float>(i) / 20000.0f;
    worstInverse = std::max(worstInverse, std::fabs(pm::asin(s) - std::asin(s)));
    worstInverse = std::max(worstInverse, std::fabs(pm::acos(s) - std::acos(s)));
  }
  EXPECT_LT(worstSin, 4e-7f);
  EXPECT_LT(worstAtan, 1e-6f);
  EXPECT_LT(worstInverse, 1e-6f);
}

// The values the game leans on exactly: headings of the axes, and the quadrant rules.
TEST(PortableMath, ExactValuesAndSpecialInputs) {
  const float pi = 3.14159265358979f;
  struct Case { float got, want; } cases[] = {
      {pm::sin(0.0f), 0.0f},          {pm::cos(0.0f), 1.0f},
      {pm::atan2(0.0f, 1.0f), 0.0f},  {pm::atan2(1.0f, 0.0f), pi / 2},
      {pm::atan2(0.0f, -1.0f), pi},   {pm::atan2(-0.0f, -1.0f), -pi},
      {pm::atan2(-1.0f, 0.0f), -pi / 2}, {pm::atan2(1.0f, 1.0f), pi / 4},
      {pm::asin(1.0f), pi / 2},       {pm::acos(-1.0f), pi},
      {pm::acos(1.0f), 0.0f},         {pm::atan2(INFINITY, -INFINITY), 3 * pi / 4},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.got, c.want);
  EXPECT_TRUE(std::signbit(pm::sin(-0.0f)));
  EXPECT_TRUE(std::isnan(pm::sin(INFINITY)));
  EXPECT_TRUE(std::isnan(pm::asin(1.5f)));
  EXPECT_TRUE(std::isnan(pm::atan2(NAN, 1.0f)));
}

std::uint32_t bitsOf(float v) {
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Saved runs and replays depend on these exact bits: a sweep of every function folded into one
// hash, pinned. A faster formulation must leave it unchanged.
TEST(PortableMath, ResultsKeepTheirPinnedBits) {
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&](float v) { h = (h ^ bitsOf(v)) * 1099511628211ull; };
  for (int i = -200000; i <= 200000; ++i) {
    const float a = static_cast<float>(i) * 0.000731f;
    const float y = pm::sin(a) * static_cast<float>(1 + (i % 13)), x = pm::cos(a * 1.7f) - 0.25f;
    mix(pm::atan2(y, x));
    mix(pm::atan2(x, y * 1e-3f));
    const float s = static_cast<float>(i) / 200000.0f;
    mix(pm::asin(s));
    mix(pm::acos(s));
  }
  EXPECT_EQ(h, 0xfceffdc5787ab879ull);
}

// atan2 skips most of its series unless the result lies near a rounding boundary of a float;
// it must agree with the full series bit for bit on every input. A seeded sweep over raw
// float bit patterns (every exponent, denormals, infinities and NaNs), headings of a full
// turn in small steps, and unit-in-the-last-place walks around the ratios where the reduction
// changes branch (tan(pi/8), 1, 1/tan(pi/8)), in all four quadrants.
TEST(PortableMath, Atan2ShortcutMatchesTheFullSeries) {
  auto same = [](float y, float x) {
    const float fast = pm::atan2(y, x), exact = pm::atan2Exact(y, x);
    return bitsOf(fast) == bitsOf(exact) || (std::isnan(fast) && std::isnan(exact));
  };
  auto everyQuadrant = [&](float y, float x) {
    return same(y, x) && same(-y, x) && same(y, -x) && same(-y, -x) && same(x, y);
  };
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  auto nextBits = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return static_cast<std::uint32_t>(state >> 16);
  };
  auto fromBits = [](std::uint32_t b) {
    float f = 0;
    std::memcpy(&f, &b, sizeof f);
    return f;
  };
  for (int i = 0; i < 400000; ++i) {
    const float y = fromBits(nextBits()), x = fromBits(nextBits());
    ASSERT_TRUE(same(y, x)) << y << " " << x;
    // Ratios near 1 too, where most of the game's headings fall.
    const float near = x * (0.25f + static_cast<float>(nextBits() % 4096) / 1024.0f);
    ASSERT_TRUE(same(near, x)) << near << " " << x;
  }
  for (int i = 0; i < 200000; ++i) {
    const float heading = static_cast<float>(i) * 3.1415927e-5f;
    const float y = pm::sin(heading) * 7.5f, x = pm::cos(heading) * 7.5f;
    ASSERT_TRUE(same(y, x)) << y << " " << x;
  }
  for (float ratio : {0.41421356f, 1.0f, 2.4142136f}) {
    float y = ratio;
    for (int i = 0; i < 3000; ++i) y = std::nextafter(y, 0.0f);
    for (int i = 0; i < 6000; ++i, y = std::nextafter(y, 10.0f)) ASSERT_TRUE(everyQuadrant(y, 1.0f)) << y;
  }
  const float specials[] = {0.0f, -0.0f, 1e-45f, 1.1754942e-38f, 1.0f, 3.4028235e38f, INFINITY, -INFINITY, NAN};
  for (float y : specials)
    for (float x : specials) ASSERT_TRUE(same(y, x)) << y << " " << x;
}

// sinCos reduces the angle once for both; it must give sin's and cos's bits on every input: a
// seeded sweep over raw float bit patterns, angles in small steps over a few turns, and the
// special inputs.
TEST(PortableMath, SinCosMatchesSinAndCos) {
  auto same = [](float a) {
    float s = 0, c = 0;
    pm::sinCos(a, s, c);
    const float ws = pm::sin(a), wc = pm::cos(a);
    return (bitsOf(s) == bitsOf(ws) || (std::isnan(s) && std::isnan(ws))) &&
           (bitsOf(c) == bitsOf(wc) || (std::isnan(c) && std::isnan(wc)));
  };
  std::uint32_t state = 0x2545f491u;
  for (int i = 0; i < 300000; ++i) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    float a = 0;
    std::memcpy(&a, &state, sizeof a);
    ASSERT_TRUE(same(a)) << a;
    const float step = static_cast<float>(i - 150000) * 1.3e-4f;
    ASSERT_TRUE(same(step)) << step;
  }
  for (float a : {0.0f, -0.0f, 1e-45f, -1e-45f, 0.7853982f, -0.7853982f, 3.4028235e38f, INFINITY, -INFINITY, NAN})
    ASSERT_TRUE(same(a)) << a;
}

// The shortcuts for headings give the same bits as the general forms: the yaw read alone, a
// rotation built from a heading alone, and angles already in range.
TEST(PortableMath, HeadingShortcutsMatchTheGeneralForms) {
  using engine::Quat;
  auto general = [](float heading) {
    return Quat::axisAngle({0, 1, 0}, heading) * Quat::axisAngle({1, 0, 0}, 0) * Quat::axisAngle({0, 0, 1}, 0);
  };
  for (int i = -100000; i <= 100000; ++i) {
    const float heading = static_cast<float>(i) * 0.01237f;
    const Quat fast = Quat::euler({0, heading, 0}), slow = general(heading);
    ASSERT_EQ(bitsOf(fast.w), bitsOf(slow.w)) << heading;
    ASSERT_EQ(bitsOf(fast.x), bitsOf(slow.x)) << heading;
    ASSERT_EQ(bitsOf(fast.y), bitsOf(slow.y)) << heading;
    ASSERT_EQ(bitsOf(fast.z), bitsOf(slow.z)) << heading;
    // Turned rotations too (pitch and roll near the poles take the other branch).
    const float pitch = static_cast<float>(i % 181) - 90.0f, roll = static_cast<float>(i % 97) * 3.7f;
    for (const Quat& q : {slow, Quat::euler({pitch, heading, roll}).normalized()})
      ASSERT_EQ(bitsOf(q.yawDegrees()), bitsOf(q.eulerAngles().y)) << heading << " " << pitch;
    const float wrapped = engine::wrapDegrees(heading);
    ASSERT_EQ(bitsOf(engine::wrapDegrees(wrapped)), bitsOf(std::fmod(wrapped, 360.0f))) << heading;
  }
  // Headings whose sine or cosine is zero or NaN take the general form.
  for (float heading : {0.0f, -0.0f, 360.0f, 180.0f, -720.0f, 1e-40f, 3.4028235e38f, INFINITY, NAN}) {
    const Quat fast = Quat::euler({0, heading, 0}), slow = general(heading);
    for (auto [f, s] : {std::pair{fast.w, slow.w}, {fast.x, slow.x}, {fast.y, slow.y}, {fast.z, slow.z}})
      ASSERT_TRUE(bitsOf(f) == bitsOf(s) || (std::isnan(f) && std::isnan(s))) << heading;
  }
  EXPECT_TRUE(std::signbit(engine::wrapDegrees(-0.0f)));
}

// normalized() gives back a rotation already of length one to the float without dividing; the
// division by the square root must give the very same bits there, and is still done elsewhere.
TEST(PortableMath, NormalizedMatchesTheDivisionOnEveryLength) {
  using engine::Quat;
  auto divided = [](Quat q) {
    const float m = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return m > 1e-12f ? Quat{q.w / m, q.x / m, q.y / m, q.z / m} : Quat{};
  };
  auto same = [](Quat a, Quat b) {
    return bitsOf(a.w) == bitsOf(b.w) && bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) &&
           bitsOf(a.z) == bitsOf(b.z);
  };
  std::uint64_t state = 0x2545f4914f6cdd1dull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return static_cast<float>(state >> 40) / static_cast<float>(1 << 24) * 2.0f - 1.0f;
  };
  int unitLength = 0;
  for (int i = 0; i < 200000; ++i) {
    const float heading = static_cast<float>(i) * 0.0179f;
    const Quat turned = Quat::euler({next() * 90.0f, heading, next() * 180.0f});
    const Quat rotations[] = {Quat::euler({0, heading, 0}), turned, divided(turned), {next(), next(), next(), next()},
                              Quat{-0.0f, 1.0f, -0.0f, 0.0f}};
    for (const Quat& q : rotations) {
      ASSERT_TRUE(same(q.normalized(), divided(q))) << heading;
      if (q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z == 1.0f) ++unitLength;
    }
  }
  EXPECT_GT(unitLength, 200000);  // the shortcut is taken often
  EXPECT_TRUE(same(Quat{0, 0, 0, 0}.normalized(), Quat{}));
}

}  // namespace
