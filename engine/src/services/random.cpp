/*
 * Generates repeatable random numbers: seed expands one 64-bit value into four 32-bit state words,
 * nextU32 steps them, and the range and sphere methods draw through it. Equal seeds followed by
 * equal calls give equal results, so an added or removed draw shifts everything after it.
 */
#include "engine/services/random.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

std::uint64_t splitmix64(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// k must be 1 to 31: at 0 the right shift would be by 32, which is undefined.
constexpr std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void Random::seed(std::uint64_t value) {
  std::uint64_t sm = value;
  const std::uint64_t a = splitmix64(sm);
  const std::uint64_t b = splitmix64(sm);
  state_ = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
            static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
  // xoshiro must not start from all zeros; splitmix64 makes this practically
  // impossible, but keep the generator valid for every seed.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

std::uint32_t Random::nextU32() {
  const std::uint32_t result = rotl(state_[1] * 5u, 7) * 9u;
  // Saved before state_[1] changes; the updates below feed each other, so reordering them changes
  // the sequence.
  const std::uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 11);
  return result;
}

int Random::range(int minInclusive, int maxExclusive) {
  // An empty or reversed range uses no draw.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Span of up to 2^32 - 1 values; Lemire's multiply-and-reject keeps it unbiased.
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // The high 32 bits are the offset: span 10 and draw 3000000000 give 30000000000, whose high half
  // is 6.
  std::uint64_t product = static_cast<std::uint64_t>(nextU32()) * span;
  auto low = static_cast<std::uint32_t>(product);
  if (low < span) {
    // This is 2^32 mod span: for span 10 it is 6, so low halves 0 to 5 are redrawn.
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(nextU32()) * span;
      low = static_cast<std::uint32_t>(product);
    }
  }
  const auto offset = static_cast<std::int64_t>(product >> 32);
  return static_cast<int>(minInclusive + offset);
}

float Random::range(float minInclusive, float maxInclusive) {
  if (!std::isfinite(minInclusive) || !std::isfinite(maxInclusive)) {
    throw std::invalid_argument("Random::range(float, float): bounds must be finite, got " +
                                std::to_string(minInclusive) + " and " + std::to_string(maxInclusive));
  }
  const std::uint32_t bits = nextU32();
  // Returned directly because the sum below can round: from -1e30 to 1 it would give 0.
  if (bits == UINT32_MAX) return maxInclusive;
  // In double, where the span of two floats cannot overflow. One operation per
  // statement so no compiler fuses them into a multiply-add, which would round
  // differently on some targets.
  const double t = static_cast<double>(bits) / 4294967295.0;
  const double span = static_cast<double>(maxInclusive) - static_cast<double>(minInclusive);
  const double scaled = span * t;
  const double sum = static_cast<double>(minInclusive) + scaled;
  const auto value = static_cast<float>(sum);
  // Bounds may come reversed, so they are sorted before the clamp.
  const float lo = std::fmin(minInclusive, maxInclusive);
  const float hi = std::fmax(minInclusive, maxInclusive);
  return std::fmin(std::fmax(value, lo), hi);
}

Vec3 Random::insideUnitSphere() {
  for (;;) {
    const float x = range(-1.0f, 1.0f);
    const float y = range(-1.0f, 1.0f);
    const float z = range(-1.0f, 1.0f);
    const float xx = x * x;
    const float yy = y * y;
    const float zz = z * z;
    const float xy = xx + yy;
    const float lengthSquared = xy + zz;
    // Points outside the ball are redrawn to keep the density even; about 52% of tries pass, at
    // three draws each.
    if (lengthSquared <= 1.0f) return {x, y, z};
  }
}

}  // namespace engine
