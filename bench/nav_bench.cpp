// Navigation figures on a 60 m x 60 m campus: path queries over 1,000 random pairs (median and
// tail reported as counters), nearest-point queries, 1,000 agents walking, a follower re-aimed
// every frame, and the cost of building the grid and of carving.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "engine/nav/local_avoidance.h"
#include "engine/nav/nav_grid.h"
#include "nav_campus.h"

namespace {

using engine::Vec3;
using engine::nav::AgentMover;
using engine::nav::AgentSettings;
using engine::nav::NavGrid;
using namespace bench_campus;

const NavGrid& campusGrid() {
  static NavGrid grid = [] {
    Campus c = makeCampus();
    NavGrid g;
    g.build(c.regions, c.obstacles, 0.25f, kAgentRadius);
    g.rectangleCount();  // builds the path graph up front
    return g;
  }();
  return grid;
}

void BM_NavPathQuery(benchmark::State& state) {
  const NavGrid& g = campusGrid();
  const std::vector<Vec3> pts = walkablePoints(g, 2000, 5);
  std::vector<Vec3> path;
  std::vector<double> micros(1000);
  std::size_t found = 0, corners = 0;
  double length = 0;
  for (auto _ : state) {
    found = corners = 0;
    length = 0;
    for (std::size_t k = 0; k < 1000; ++k) {
      auto t0 = std::chrono::steady_clock::now();
      bool ok = g.findPath(pts[2 * k], pts[2 * k + 1], path);
      auto t1 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(ok);
      micros[k] = std::chrono::duration<double, std::micro>(t1 - t0).count();
      found += ok;
      corners += path.size();
      for (std::size_t i = 1; i < path.size(); ++i)
        length += std::hypot(path[i].x - path[i - 1].x, path[i].z - path[i - 1].z);
    }
  }
  std::vector<double> sorted = micros;
  std::sort(sorted.begin(), sorted.end());
  state.counters["median_us"] = sorted[500];
  state.counters["p90_us"] = sorted[900];
  state.counters["p99_us"] = sorted[990];
  state.counters["max_us"] = sorted.back();
  state.counters["found"] = static_cast<double>(found);
  state.counters["points_per_path"] = static_cast<double>(corners) / static_cast<double>(std::max<std::size_t>(found, 1));
  state.counters["total_length_m"] = length;
  state.counters["rectangles"] = static_cast<double>(g.rectangleCount());
  state.counters["cells"] = static_cast<double>(g.width()) * g.depth();
}
BENCHMARK(BM_NavPathQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NavSamplePosition(benchmark::State& state) {
  const NavGrid& g = campusGrid();
  // Like a wanderer's pick: a point up to 10 m from a walkable spot, searched within 1 m.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-10, 10);
  std::vector<Vec3> queries;
  for (const Vec3& p : walkablePoints(g, 4096, 9)) queries.push_back({p.x + u(rng), u(rng) * 0.1f, p.z + u(rng)});
  std::size_t k = 0, hits = 0;
  Vec3 out;
  for (auto _ : state) {
    hits += g.samplePosition(queries[k], 1.0f, -1, out);
    k = (k + 1) & 4095;
    benchmark::DoNotOptimize(out);
  }
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NavSamplePosition);

// One frame of 1,000 agents walking to seeded destinations; an agent that arrives is given the
// next destination (that search is part of the frame, as for the crowd).
void BM_NavAgentsFrame(benchmark::State& state) {
  const NavGrid& g = campusGrid();
  const std::vector<Vec3> starts = walkablePoints(g, 1000, 21);
  const std::vector<Vec3> goals = walkablePoints(g, 4096, 22);
  std::vector<AgentMover> movers(1000);
  std::vector<Vec3> pos = starts;
  std::vector<float> heading(1000, 0.0f);
  std::size_t nextGoal = 0, replans = 0;
  for (std::size_t i = 0; i < movers.size(); ++i) movers[i].setDestination(g, pos[i], goals[nextGoal++ & 4095]);
  AgentSettings s;
  for (auto _ : state) {
    for (std::size_t i = 0; i < movers.size(); ++i) {
      if (!movers[i].hasPath()) {
        movers[i].setDestination(g, pos[i], goals[nextGoal++ & 4095]);
        ++replans;
      }
      movers[i].advance(g, 1.0f / 60.0f, s, pos[i], heading[i]);
    }
    benchmark::DoNotOptimize(pos.data());
  }
  state.counters["new_paths_per_frame"] = static_cast<double>(replans) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NavAgentsFrame)->Unit(benchmark::kMicrosecond);

// Local avoidance alone over a crowd walking on the campus: one solve per frame for N agents,
// the agents moved along their paths between solves (the per-agent cost is time / N). 15 is the
// campus's own crowd, solved pair by pair.
void BM_NavAvoidance(benchmark::State& state) {
  const NavGrid& g = campusGrid();
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::vector<Vec3> starts = walkablePoints(g, n, 21);
  const std::vector<Vec3> goals = walkablePoints(g, 4096, 22);
  std::vector<AgentMover> movers(n);
  std::vector<Vec3> pos = starts;
  std::vector<float> heading(n, 0.0f);
  for (std::size_t i = 0; i < n; ++i) movers[i].setDestination(g, pos[i], goals[i & 4095]);
  AgentSettings s;
  engine::nav::LocalAvoidance avoidance;
  std::vector<engine::nav::AvoidanceBody> bodies;
  std::vector<Vec3> pushes;
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < n; ++i) movers[i].advance(g, 1.0f / 60.0f, s, pos[i], heading[i]);
    bodies.clear();
    for (std::size_t i = 0; i < n; ++i) bodies.push_back({pos[i], 0.35f, true, movers[i].velocity()});
    state.ResumeTiming();
    avoidance.solve(bodies, pushes);
    benchmark::DoNotOptimize(pushes.data());
  }
  state.counters["overlaps"] = static_cast<double>(avoidance.overlapCount());
  state.counters["ns_per_agent"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NavAvoidance)->Arg(15)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A follower re-aimed every frame at a target walking round the campus at 5 m/s.
void BM_NavFollowerSetDestination(benchmark::State& state) {
  const NavGrid& g = campusGrid();
  AgentMover m;
  AgentSettings s;
  s.stoppingDistance = 2.0f;
  Vec3 pos{-25, 0, -25};
  float heading = 0;
  std::int64_t frame = 0;
  for (auto _ : state) {
    float t = static_cast<float>(frame++ % 3000) / 60.0f * 5.0f / 20.0f;  // radians round a 20 m circle
    Vec3 target{20.0f * std::cos(t), 0, 20.0f * std::sin(t)};
    Vec3 snapped;
    g.nearestWalkable(target, snapped);
    m.setDestination(g, pos, snapped);
    m.advance(g, 1.0f / 60.0f, s, pos, heading);
  }
  state.counters["searches_per_frame"] =
      static_cast<double>(m.searchCount()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NavFollowerSetDestination);

void BM_NavBuildCampus(benchmark::State& state) {
  Campus c = makeCampus();
  for (auto _ : state) {
    NavGrid g;
    g.build(c.regions, c.obstacles, 0.25f, kAgentRadius);
    benchmark::DoNotOptimize(g.rectangleCount());
  }
}
BENCHMARK(BM_NavBuildCampus)->Unit(benchmark::kMillisecond);

// Opening a zone border: remove a carver, then the first path query rebuilds the path graph.
void BM_NavCarveAndQuery(benchmark::State& state) {
  NavGrid g = campusGrid();
  std::vector<Vec3> path;
  for (auto _ : state) {
    auto id = g.addCarver({0, 29.5f, 2, 0.5f, 0});
    g.removeCarver(id);
    benchmark::DoNotOptimize(g.findPath({-25, 0, -25}, {25, 0, 25}, path));
  }
}
BENCHMARK(BM_NavCarveAndQuery)->Unit(benchmark::kMicrosecond);

}  // namespace
