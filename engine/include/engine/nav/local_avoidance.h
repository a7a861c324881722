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
#include <cstdint>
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
  // The pair by pair test keeps a table of n x n partners, so it takes crowds up to this size.
  static constexpr std::size_t kPairwiseMost = 64;

  // pairwiseLimit: the largest crowd tested pair by pair (0: always through the grid; at most
  // kPairwiseMost).
  explicit LocalAvoidance(std::size_t pairwiseLimit = kPairwiseLimit)
      : pairwiseLimit_(std::min(pairwiseLimit, kPairwiseMost)) {}

  // Writes pushes[i], the ground-plane move (y = 0) that body i should make this frame; zero
  // for bodies that are not pushable or not overlapping anyone. Radii must be finite and 0 or
  // more, positions finite (std::invalid_argument otherwise).
  void solve(const std::vector<AvoidanceBody>& bodies, std::vector<Vec3>& pushes);

  // Number of neighbour pairs closer than their summed radii in the last solve.
  std::size_t overlapCount() const { return overlaps_; }
  // The bodies whose push in the last solve is not zero, in order.
  const std::vector<std::size_t>& pushedBodies() const { return pushed_; }

 private:
  // The neighbour grid of one solve: cells `cell` wide from (minX, minZ), w x d of them.
  struct Cells {
    float minX, minZ, cell;
    int w, d;
    int column(float x) const { return std::min(w - 1, static_cast<int>((x - minX) / cell)); }
    int row(float z) const { return std::min(d - 1, static_cast<int>((z - minZ) / cell)); }
  };
  static Cells cellsFor(const std::vector<AvoidanceBody>& bodies, float maxRadius);
  static Cells cellsWithin(float minX, float maxX, float minZ, float maxZ, float maxRadius, std::size_t count);
  // Throws for the first body with a bad position or radius, if any.
  static void refuseBadBodies(const std::vector<AvoidanceBody>& bodies);
  void solveByGrid(const std::vector<AvoidanceBody>& bodies, const Cells& g, std::vector<Vec3>& pushes);
  void solveByPairs(const std::vector<AvoidanceBody>& bodies, std::vector<Vec3>& pushes);
  // For a small crowd with some pair overlapping: lays out the grid and forgets the bodies'
  // cells; returns how far apart two bodies may be on each axis and still surely lie in the
  // same or neighbouring cells.
  float layOutGrid(float minX, float maxX, float minZ, float maxZ, float maxRadius, std::size_t count);
  // A body's cell on that grid and its place in the grid's order (by cell, then by index),
  // worked out when first asked for.
  struct BodyCell {
    int column = 0, row = 0;
    std::int64_t rank = 0;
    std::uint32_t stamp = 0;  // the grid it was worked out on
  };
  const BodyCell& cellOf(const AvoidanceBody* body, int k);

  std::size_t pairwiseLimit_;
  // Scratch reused from frame to frame. The grid: bodies sorted by cell. A small crowd: the
  // bodies in order of x, with what the sweep reads; the overlapping pairs (by place in that
  // order); the grid and each body's cell on it; each body's partners, n to a row, and their
  // number.
  struct Sweep {
    float x = 0.0f, z = 0.0f, radius = 0.0f;
    int index = 0;
  };
  std::vector<Sweep> byX_;
  struct Pair {
    int first = 0, second = 0;
  };
  std::vector<Pair> overlapping_;
  Cells grid_{};
  std::uint32_t cellStamp_ = 0;
  std::vector<BodyCell> cellOf_;
  std::vector<int> partners_;
  std::vector<int> partnerCount_;
  std::vector<int> cellIndex_;
  std::vector<int> cellStart_;
  std::vector<int> nextSlot_;
  std::vector<int> order_;
  std::size_t overlaps_ = 0;
  std::vector<std::size_t> pushed_;
  // Body i's push is written: listed unless it is zero.
  void notePushed(std::size_t i, const std::vector<Vec3>& pushes) {
    if (pushes[i].x != 0.0f || pushes[i].z != 0.0f) pushed_.push_back(i);
  }
};

}  // namespace engine::nav
