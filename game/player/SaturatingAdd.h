// Money, instrument counts and task counters are 32-bit: a sum that would pass the largest
// (or smallest) value stops there instead of wrapping round to the other sign.
#pragma once

#include <cstdint>
#include <limits>

namespace game {

constexpr int saturatingAdd(int a, int b) {
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  constexpr std::int64_t kMin = std::numeric_limits<int>::min();
  std::int64_t sum = static_cast<std::int64_t>(a) + static_cast<std::int64_t>(b);
  if (sum > kMax) return static_cast<int>(kMax);
  if (sum < kMin) return static_cast<int>(kMin);
  return static_cast<int>(sum);
}

}  // namespace game
