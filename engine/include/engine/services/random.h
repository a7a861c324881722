// The engine's one random number generator: xoshiro128** seeded through
// splitmix64, with its own range reductions, so a seed gives the same sequence
// under every compiler and standard library (no std:: distributions).
#pragma once

#include <array>
#include <cstdint>

#include "engine/math.h"

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seedValue = 1) { seed(seedValue); }

  // Restarts the sequence; equal seeds give equal sequences.
  void seed(std::uint64_t value);

  // The next raw 32-bit output.
  std::uint32_t nextU32();

  // Uniform integer in [minInclusive, maxExclusive), without modulo bias.
  // Returns minInclusive when maxExclusive <= minInclusive (and draws nothing).
  int range(int minInclusive, int maxExclusive);

  // Uniform float between the bounds, both ends included (each with chance
  // 2^-32). With max < min the result lies in [max, min]. One draw per call.
  // Non-finite bounds throw std::invalid_argument.
  float range(float minInclusive, float maxInclusive);

  // Uniform point inside the unit ball (length <= 1), by rejection from the
  // cube [-1, 1]^3: three draws per attempt, about 1.9 attempts on average.
  Vec3 insideUnitSphere();

  // The generator's position in its sequence (for the state hash).
  const std::array<std::uint32_t, 4>& state() const { return state_; }

 private:
  std::array<std::uint32_t, 4> state_{};
};

}  // namespace engine
