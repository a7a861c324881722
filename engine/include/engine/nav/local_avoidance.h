// Local avoidance: characters keep apart from each other and from a few other moving bodies
// (the player), as people in a crowd do. Every frame, after the agents have moved, each body
// that may be pushed is moved out of the personal space of its neighbours: half the overlap
// with another pushable body (both give way), the whole overlap with a fixed one; a body in
// the way ahead of a walker also pushes it as much sideways, so that it walks round.
//
// Neighbours are found through a uniform grid rebuilt each frame, so the cost grows with the
// number of bodies and their neighbours, not with its square; a small crowd (a campus's dozen
// walkers) is cheaper to test pair by pair, which gives the very same pushes, bit for bit.
// Everything runs in the order the bodies are given, so the result is the same on every run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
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
  // Up to this many bodies every pair is tested directly instead of building the grid.
  static constexpr std::size_t kPairwiseLimit = 32;

  // pairwiseLimit: the largest crowd tested pair by pair (0: always through the grid).
  explicit LocalAvoidance(std::size_t pairwiseLimit = kPairwiseLimit) : pairwiseLimit_(pairwiseLimit) {}

  // Writes pushes[i], the ground-plane move (y = 0) that body i should make this frame; zero
  // for bodies that are not pushable or not overlapping anyone. Radii must be finite and 0 or
  // more, positions finite (std::invalid_argument otherwise).
  void solve(const std::vector<AvoidanceBody>& bodies, std::vector<Vec3>& pushes);

  // Number of neighbour pairs closer than their summed radii in the last solve.
  std::size_t overlapCount() const { return overlaps_; }

 private:
  // The neighbour grid of one solve: cells `cell` wide from (minX, minZ), w x d of them.
  struct Cells {
    float minX, minZ, cell;
    int w, d;
    int column(float x) const { return std::min(w - 1, static_cast<int>((x - minX) / cell)); }
    int row(float z) const { return std::min(d - 1, static_cast<int>((z - minZ) / cell)); }
  };
  static Cells cellsFor(const std::vector<AvoidanceBody>& bodies, float maxRadius);
  void solveByGrid(const std::vector<AvoidanceBody>& bodies, const Cells& g, std::vector<Vec3>& pushes);
  void solveByPairs(const std::vector<AvoidanceBody>& bodies, float maxRadius, std::vector<Vec3>& pushes);

  std::size_t pairwiseLimit_;
  // Scratch reused from frame to frame: bodies sorted by grid cell; overlapping pairs (first
  // index lower), the bodies in order of x and the partners of each body with their cells.
  struct Pair {
    int first, second;
  };
  std::vector<Pair> pairs_;
  std::vector<int> byX_;
  std::vector<std::pair<int, int>> partners_;  // (cell, index), body by body
  std::vector<int> partnerStart_;
  std::vector<int> cellOf_;
  std::vector<int> cellStart_;
  std::vector<int> nextSlot_;
  std::vector<int> order_;
  std::size_t overlaps_ = 0;
};

}  // namespace engine::nav
