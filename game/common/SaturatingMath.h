// Money, instrument counts and task counters are 32-bit: a sum or difference that would pass
// the largest (or smallest) value stops there instead of wrapping round to the other sign.
#pragma once

#include <cstdint>
#include <limits>

namespace game {

constexpr int saturate(std::int64_t v) {
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  constexpr std::int64_t kMin = std::numeric_limits<int>::min();
  return static_cast<int>(v > kMax ? kMax : v < kMin ? kMin : v);
}
constexpr int saturatingAdd(int a, int b) { return saturate(static_cast<std::int64_t>(a) + b); }
constexpr int saturatingSubtract(int a, int b) { return saturate(static_cast<std::int64_t>(a) - b); }

}  // namespace game
