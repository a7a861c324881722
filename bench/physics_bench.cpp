// One physics step of a walking crowd on the campus: every body's pose is set (as the
// game does for its characters), then the world steps. 200 static solids (props and
// walls) and 100 static trigger pads. Arguments: number of bodies, campus side in metres.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/physics/physics_world.h"

namespace {

using namespace engine;
using namespace engine::physics;

struct Walker {
  ProxyId id;
  Vec3 velocity;
  Vec3 target{};
};

void BM_PhysicsCrowdStep(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  const float half = static_cast<float>(state.range(1)) / 2;
  constexpr float kDt = 0.02f;
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> spot(-half, half), unit(0, 1);

  PhysicsWorld world;
  // 160 props (benches, kiosks, planters) and 40 long walls.
  for (int i = 0; i < 200; ++i) {
    ColliderDesc d;
    d.size = i < 160 ? Vec3{0.5f + 1.5f * unit(rng), 1 + 2 * unit(rng), 0.5f + 1.5f * unit(rng)}
                     : Vec3{0.3f, 3, 4 + 6 * unit(rng)};
    ProxyId id = world.add(d, BodyType::None);
    world.setPose(id, {spot(rng), d.size.y / 2, spot(rng)}, Quat::axisAngle({0, 1, 0}, 90 * unit(rng)),
                  Vec3::one());
  }
  for (int i = 0; i < 100; ++i) {
    ColliderDesc d;
    d.size = {2, 0.2f, 2};
    d.isTrigger = true;
    ProxyId id = world.add(d, BodyType::None);
    world.setPose(id, {spot(rng), 0, spot(rng)}, Quat{}, Vec3::one());
  }
  std::vector<Walker> crowd;
  ColliderDesc body;
  body.shape = Shape::Capsule;
  body.radius = 0.4f;
  body.height = 1.8f;
  for (int i = 0; i < bodies; ++i) {
    ProxyId id = world.add(body, BodyType::Dynamic);
    world.setPose(id, {spot(rng), 0.9f, spot(rng)}, Quat{}, Vec3::one());
    float heading = 2 * kPi * unit(rng);
    float speed = 1 + 2 * unit(rng);
    crowd.push_back({id, Vec3{std::sin(heading), 0, std::cos(heading)} * speed, {}});
  }

  std::vector<ContactEvent> events;
  events.reserve(4096);
  std::size_t reports = 0, steps = 0;
  // Characters walk straight on; one that was pushed (it ran into something) turns to a
  // new heading, as a steered character would.
  auto walk = [&] {
    for (Walker& w : crowd) {
      w.target = world.position(w.id) + w.velocity * kDt;
      if (std::fabs(w.target.x) > half) w.velocity.x = -w.velocity.x;
      if (std::fabs(w.target.z) > half) w.velocity.z = -w.velocity.z;
      world.setPose(w.id, w.target, Quat{}, Vec3::one());
    }
    events.clear();
    world.step(kDt, events);
    for (Walker& w : crowd) {
      Vec3 moved = world.position(w.id) - w.target;
      if (moved.x * moved.x + moved.z * moved.z > 1e-4f) {
        float heading = 2 * kPi * unit(rng);
        w.velocity = Vec3{std::sin(heading), 0, std::cos(heading)} * w.velocity.magnitude();
      }
    }
  };
  for (int i = 0; i < 50; ++i) walk();  // let the crowd untangle and contacts settle
  for (auto _ : state) {
    walk();
    reports += events.size();
    ++steps;
    benchmark::DoNotOptimize(events.data());
  }
  state.counters["reports_per_step"] = static_cast<double>(reports) / static_cast<double>(steps);
  state.counters["bodies_per_s"] =
      benchmark::Counter(static_cast<double>(bodies) * static_cast<double>(steps), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PhysicsCrowdStep)
    ->Args({100, 60})
    ->Args({1000, 60})
    ->Args({10000, 100})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
