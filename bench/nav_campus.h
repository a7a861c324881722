// The 60 m x 60 m campus layout that the navigation benchmarks share, and seeded walkable
// points on it.
#pragma once

#include <random>
#include <vector>

#include "engine/nav/nav_grid.h"

namespace bench_campus {

using engine::Vec3;
using engine::nav::Footprint;
using engine::nav::NavGrid;
using engine::nav::WalkableRegion;

constexpr float kAgentRadius = 0.3f;

struct Campus {
  std::vector<WalkableRegion> regions;
  std::vector<Footprint> obstacles;
};

// Ground with a raised stage and a sports field in its own area; buildings, some turned; a
// perimeter wall with gates; a courtyard wall with gaps; rows of trees and benches.
inline Campus makeCampus() {
  Campus c;
  c.regions.push_back({{0, 0, 30, 30, 0}, 0.0f, 0});
  c.regions.push_back({{-20, 20, 6, 4, 0}, 0.6f, 1});    // stage
  c.regions.push_back({{18, -18, 9, 7, 0}, 0.0f, 2});    // sports field
  const Footprint buildings[] = {
      {-18, -16, 6, 4, 0},   {-4, -20, 5, 3, 15},  {6, 4, 4, 7, 0},     {-10, 4, 3, 6, 30},
      {20, 8, 5, 4, -20},    {0, 20, 6, 3, 0},     {15, 22, 3, 3, 45},  {-22, 0, 3, 5, 0},
      {-6, -6, 2.5f, 2.5f, 60}, {24, -4, 2, 5, 10},
  };
  for (const Footprint& b : buildings) c.obstacles.push_back(b);
  // Perimeter wall, 0.3 m thick, with a 3 m gate in the middle of each side.
  for (int side = 0; side < 4; ++side)
    for (int half = 0; half < 2; ++half) {
      float along = half == 0 ? -16.5f : 16.5f;  // two 27 m runs leaving a gate at the middle
      Footprint w = side < 2 ? Footprint{along, side == 0 ? -29.5f : 29.5f, 13.5f, 0.15f, 0}
                             : Footprint{side == 2 ? -29.5f : 29.5f, along, 0.15f, 13.5f, 0};
      c.obstacles.push_back(w);
    }
  // A courtyard (x in [-2, 12], z in [-14, -4]) walled with a 2 m gap on each side.
  c.obstacles.push_back({1.5f, -4, 3.5f, 0.15f, 0});
  c.obstacles.push_back({10.0f, -4, 2.0f, 0.15f, 0});
  c.obstacles.push_back({5, -14, 7, 0.15f, 0});
  c.obstacles.push_back({-2, -9, 0.15f, 5, 0});
  c.obstacles.push_back({12, -11, 0.15f, 3, 0});
  // Trees and benches along the two main walks, each turned a little differently, and lamp
  // posts and bins scattered over the grounds.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> yaw(0, 90), spot(-28, 28);
  for (int i = 0; i < 14; ++i) {
    float t = -26.0f + 4.0f * static_cast<float>(i);
    c.obstacles.push_back({t, -1.5f, 0.4f, 0.4f, yaw(rng)});
    c.obstacles.push_back({-1.5f, t + 2.0f, 0.25f, 0.8f, yaw(rng)});
  }
  for (int i = 0; i < 40; ++i) c.obstacles.push_back({spot(rng), spot(rng), 0.15f, 0.15f, yaw(rng)});
  return c;
}

// Seeded walkable points.
inline std::vector<Vec3> walkablePoints(const NavGrid& g, std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-29.5f, 29.5f);
  std::vector<Vec3> pts;
  while (pts.size() < n) {
    Vec3 p{u(rng), 0, u(rng)};
    if (g.isWalkable(p)) pts.push_back(p);
  }
  return pts;
}

}  // namespace bench_campus
