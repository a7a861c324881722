// Local avoidance: characters keep apart from each other and from a few other moving bodies
// (the player), as people in a crowd do. Every frame, after the agents have moved, each body
// that may be pushed is moved out of the personal space of its neighbours: half the overlap
// with another pushable body (both give way), the whole overlap with a fixed one; a body in
// the way ahead of a walker also pushes it as much sideways, so that it walks round.
//
// Neighbours are found through a uniform grid rebuilt each frame, so the cost grows with the
// number of bodies and their neighbours, not with its square. Everything runs in the order the
// bodies are given, so the result is the same on every run.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/math.h"

namespace engine::nav {

struct AvoidanceBody {
  Vec3 position{};
  float radius = 0.0f;   // the personal space around the body's centre on the ground
  bool pushable = true;  // false: others keep clear of it, but it is never pushed
  Vec3 velocity{};       // where a pushable body is walking: it steps round bodies ahead
};

class LocalAvoidance {
 public:
  // The most a body is pushed in one frame, as a share of its radius (keeps a crowded spot
  // from throwing anyone far).
  static constexpr float kMaxPushShare = 0.5f;

  // Writes pushes[i], the ground-plane move (y = 0) that body i should make this frame; zero
  // for bodies that are not pushable or not overlapping anyone. Radii must be finite and 0 or
  // more, positions finite (std::invalid_argument otherwise).
  void solve(const std::vector<AvoidanceBody>& bodies, std::vector<Vec3>& pushes);

  // Number of neighbour pairs closer than their summed radii in the last solve.
  std::size_t overlapCount() const { return overlaps_; }

 private:
  // Scratch reused from frame to frame: bodies sorted by grid cell.
  std::vector<int> cellOf_;
  std::vector<int> cellStart_;
  std::vector<int> nextSlot_;
  std::vector<int> order_;
  std::size_t overlaps_ = 0;
};

}  // namespace engine::nav
