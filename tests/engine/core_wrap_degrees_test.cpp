// Degree wrapping takes a shortcut past the library remainder for angles within two turns: the
// same bits as wrapping with the remainder, for every angle an agent meets and beyond.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/math.h"

namespace {

// Wrapping with the library remainder, as it was done before the shortcut.
float wrapByRemainder(float a) {
  float r = std::fmod(a, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

float deltaByRemainder(float a, float b) {
  float r = wrapByRemainder(b - a);
  return r > 180.0f ? r - 360.0f : r;
}

std::uint32_t bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(WrapDegrees, WrapAndDeltaGiveTheBitsOfTheRemainder) {
  // Whole and half turns with their neighbours and both zeros, then random angles across
  // (-800, 800) and random heading pairs as an agent has them. Just below zero, adding a turn
  // rounds to a whole turn (half a unit in the last place of 360 is 2^-16, a tie), which must
  // wrap to +0.
  std::vector<float> angles = {0.0f, -0.0f, 1e-30f, -1e-30f, 1e-6f, -1e-6f, NAN, INFINITY, -INFINITY};
  for (float k : {-720.0f, -540.0f, -360.0f, -180.0f, -0x1p-15f, -0x1p-16f, 180.0f, 360.0f, 540.0f, 720.0f}) {
    float up = k, down = k;
    for (int n = 0; n < 4; ++n) {
      angles.push_back(up);
      angles.push_back(down);
      up = std::nextafter(up, INFINITY);
      down = std::nextafter(down, -INFINITY);
    }
  }
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> wide(-800.0f, 800.0f), heading(0.0f, 360.0f), want(-180.0f, 180.0f);
  for (int k = 0; k < 200000; ++k) angles.push_back(wide(rng));
  for (float a : angles) {
    const float ours = engine::wrapDegrees(a), general = wrapByRemainder(a);
    if (std::isnan(general)) {
      ASSERT_TRUE(std::isnan(ours)) << a;
    } else {
      ASSERT_EQ(bits(ours), bits(general)) << a;
    }
  }
  for (int k = 0; k < 200000; ++k) {
    const float from = heading(rng), to = want(rng);
    ASSERT_EQ(bits(engine::deltaAngle(from, to)), bits(deltaByRemainder(from, to))) << from << " " << to;
    ASSERT_EQ(bits(engine::deltaAngle(to, from)), bits(deltaByRemainder(to, from))) << to << " " << from;
  }
}

}  // namespace
