#include "engine/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
