// One physics step of a walking crowd on the campus: every body's pose is set (as the
// game does for its characters), then the world steps. 200 static solids (props and
// walls) and 100 static trigger pads. Arguments: number of bodies, campus side in metres.
#include <benchmark/benchmark.h>

#include <cmath>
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

// What resting items cost: 20 walkers among 200 static boxes, with 0 to 5,000 dynamic trigger
// items asleep on the ground around them (spread over 120 m, so few touch each other), and one instrument added and one removed every
// step (as a prank's production and pickups do). Argument: number of sleeping items.
void BM_PhysicsSleepingItems(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  constexpr float kDt = 0.02f, kHalf = 30;
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> spot(-kHalf, kHalf), unit(0, 1);
  PhysicsWorld world;
  for (int i = 0; i < 200; ++i) {
    ColliderDesc d;
    d.size = {0.5f + 1.5f * unit(rng), 1 + 2 * unit(rng), 0.5f + 1.5f * unit(rng)};
    ProxyId id = world.add(d, BodyType::None);
    world.setPose(id, {spot(rng), d.size.y / 2, spot(rng)}, Quat{}, Vec3::one());
  }
  ColliderDesc item;
  item.shape = Shape::Sphere;
  item.radius = 0.35f;
  item.isTrigger = true;
  for (int i = 0; i < items; ++i) {
    ProxyId id = world.add(item, BodyType::Dynamic);
    world.setPose(id, {2 * spot(rng), 0.2f, 2 * spot(rng)}, Quat{}, Vec3::one());
  }
  ColliderDesc body;
  body.shape = Shape::Capsule;
  body.radius = 0.4f;
  body.height = 1.8f;
  std::vector<ProxyId> walkers;
  for (int i = 0; i < 20; ++i) {
    walkers.push_back(world.add(body, BodyType::Kinematic));
    world.setPose(walkers.back(), {spot(rng), 0.9f, spot(rng)}, Quat{}, Vec3::one());
  }
  ColliderDesc instrument;
  instrument.shape = Shape::Sphere;
  instrument.radius = 0.2f;
  std::vector<ProxyId> thrown;
  std::vector<ContactEvent> events;
  float t = 0;
  auto step = [&] {
    t += kDt;
    for (std::size_t i = 0; i < walkers.size(); ++i) {
      const float a = t * 0.3f + static_cast<float>(i);
      world.setPose(walkers[i], {20 * std::sin(a), 0.9f, 20 * std::cos(a * 0.7f)}, Quat{}, Vec3::one());
    }
    thrown.push_back(world.add(instrument, BodyType::Dynamic));
    world.setPose(thrown.back(), {spot(rng), 2, spot(rng)}, Quat{}, Vec3::one());
    if (thrown.size() > 30) {
      world.remove(thrown.front());
      thrown.erase(thrown.begin());
    }
    events.clear();
    world.step(kDt, events);
  };
  for (int i = 0; i < 60; ++i) step();  // the items come to rest and fall asleep
  for (auto _ : state) {
    step();
    benchmark::DoNotOptimize(events.data());
  }
}

BENCHMARK(BM_PhysicsSleepingItems)->Arg(0)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
