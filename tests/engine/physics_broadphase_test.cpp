// The grid that pairs colliders must find exactly the overlaps a brute-force check finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/physics_world.h"

namespace {

using namespace engine;
using namespace engine::physics;

using PairSet = std::set<std::pair<ProxyId, ProxyId>>;

struct Item {
  ProxyId id;
  bool box;  // axis-aligned box, else sphere
  bool trigger;
  bool body;
  Vec3 center;
  Vec3 half;  // box
  float radius;
};

float gap(const Item& a, const Item& b) {
  if (a.box && b.box) {
    Vec3 d{std::fabs(a.center.x - b.center.x) - a.half.x - b.half.x,
           std::fabs(a.center.y - b.center.y) - a.half.y - b.half.y,
           std::fabs(a.center.z - b.center.z) - a.half.z - b.half.z};
    return std::max({d.x, d.y, d.z});
  }
  if (a.box || b.box) {
    const Item& bx = a.box ? a : b;
    const Item& sp = a.box ? b : a;
    Vec3 l = sp.center - bx.center;
    Vec3 q{std::clamp(l.x, -bx.half.x, bx.half.x), std::clamp(l.y, -bx.half.y, bx.half.y),
           std::clamp(l.z, -bx.half.z, bx.half.z)};
    return (l - q).magnitude() - sp.radius;
  }
  return (a.center - b.center).magnitude() - a.radius - b.radius;
}

// The pairs a step reported as begun, staying and ended.
struct ReportedPairs {
  PairSet began, stayed, ended;
};
ReportedPairs reportedPairs(const std::vector<ContactEvent>& events) {
  ReportedPairs r;
  for (const ContactEvent& e : events) {
    PairSet& s = e.kind == ContactKind::TriggerBegin ? r.began : (e.kind == ContactKind::TriggerStay ? r.stayed : r.ended);
    s.insert({e.a, e.b});
  }
  return r;
}

PairSet bruteForce(const std::vector<Item>& items) {
  PairSet out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      const Item& a = items[i];
      const Item& b = items[j];
      if (!(a.trigger || b.trigger) || !(a.body || b.body)) continue;
      if (gap(a, b) <= kTriggerTolerance) out.insert({std::min(a.id, b.id), std::max(a.id, b.id)});
    }
  }
  return out;
}

// Static trigger boxes and spheres and kinematic spheres (some of them triggers) over a
// wide area, a few of them large enough to span many cells, moved about for several steps.
TEST(PhysicsBroadphase, TriggerReportsMatchBruteForce) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> pos(-60, 60), unit(0, 1);
  PhysicsWorld w;
  std::vector<Item> items;
  auto addItem = [&](bool box, bool trigger, bool body, Vec3 c, Vec3 half, float r) {
    ColliderDesc d;
    d.shape = box ? Shape::Box : Shape::Sphere;
    d.size = half * 2.0f;
    d.radius = r;
    d.isTrigger = trigger;
    ProxyId id = w.add(d, body ? BodyType::Kinematic : BodyType::None);
    w.setPose(id, c, Quat{}, Vec3::one());
    items.push_back({id, box, trigger, body, c, half, r});
  };
  for (int i = 0; i < 150; ++i) {
    bool big = i % 50 == 0;
    Vec3 half{0.3f + 3 * unit(rng), 0.5f + unit(rng), 0.3f + 3 * unit(rng)};
    if (big) half = {40, 2, 25};
    addItem(i % 3 != 0, true, false, {pos(rng), unit(rng), pos(rng)}, half, 0.5f + 2 * unit(rng));
  }
  for (int i = 0; i < 400; ++i) {
    float r = i % 97 == 0 ? 30.0f : 0.2f + unit(rng);
    addItem(false, i % 3 == 0, true, {pos(rng), unit(rng), pos(rng)}, {}, r);
  }
  // Far from everything else, where cells hash to the same buckets as nearby ones.
  addItem(false, true, true, {5000, 0, -7000}, {}, 1);

  PairSet before;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round > 0) {
      for (Item& it : items) {
        if (!it.body) continue;
        it.center += Vec3{pos(rng) / 20, 0, pos(rng) / 20};
        w.setPose(it.id, it.center, Quat{}, Vec3::one());
      }
    }
    std::vector<ContactEvent> ev;
    w.step(0.02f, ev);
    auto [began, stayed, ended] = reportedPairs(ev);
    PairSet now = bruteForce(items);
    ASSERT_GT(now.size(), 50u);
    PairSet wantBegan, wantStayed, wantEnded;
    for (const auto& p : now) (before.count(p) ? wantStayed : wantBegan).insert(p);
    for (const auto& p : before)
      if (!now.count(p)) wantEnded.insert(p);
    EXPECT_EQ(began, wantBegan);
    EXPECT_EQ(stayed, wantStayed);
    EXPECT_EQ(ended, wantEnded);
    EXPECT_EQ(ev.size(), began.size() + stayed.size() + ended.size());
    // Hundreds of reports, still in order of the lower id, then the higher.
    EXPECT_TRUE(std::is_sorted(ev.begin(), ev.end(), [](const ContactEvent& x, const ContactEvent& y) {
      return x.a != y.a ? x.a < y.a : x.b < y.b;
    }));
    for (const ContactEvent& e : ev) ASSERT_LT(e.a, e.b);
    before = now;
  }
}

// Proxies come and go, turn off and on, change kind and shape, and statics move, a few each
// step among hundreds that stay: each step's trigger contacts are still exactly the overlaps a
// brute-force check finds, begun, kept and ended as the last step's contacts say (a proxy that
// went or turned off ends its contacts without end reports).
TEST(PhysicsBroadphase, ReportsMatchBruteForceWhileProxiesChange) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<float> pos(-25, 25), unit(0, 1);
  PhysicsWorld w;
  struct Live {
    Item item;
    bool on = true;
  };
  std::vector<Live> items;
  auto desc = [](const Item& it) {
    ColliderDesc d;
    d.shape = it.box ? Shape::Box : Shape::Sphere;
    d.size = it.half * 2.0f;
    d.radius = it.radius;
    d.isTrigger = it.trigger;
    return d;
  };
  auto addItem = [&] {
    Item it{0, unit(rng) < 0.4f, unit(rng) < 0.5f, unit(rng) < 0.6f, {pos(rng), unit(rng), pos(rng)},
            {0.3f + 2 * unit(rng), 0.5f, 0.3f + 2 * unit(rng)}, 0.3f + unit(rng)};
    it.id = w.add(desc(it), it.body ? BodyType::Kinematic : BodyType::None);
    w.setPose(it.id, it.center, Quat{}, Vec3::one());
    items.push_back({it, true});
  };
  for (int i = 0; i < 300; ++i) addItem();

  PairSet before;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::set<ProxyId> gone;  // removed or turned off this round: no end reports for them
    if (round > 0) {
      for (int change = 0; change < 6; ++change) {
        const std::size_t k = static_cast<std::size_t>(unit(rng) * static_cast<float>(items.size())) % items.size();
        Live& l = items[k];
        Item& it = l.item;
        switch (static_cast<int>(unit(rng) * 6)) {
          case 0:  // goes
            w.remove(it.id);
            gone.insert(it.id);
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(k));
            break;
          case 1:  // comes
            addItem();
            break;
          case 2:  // turns off or on
            l.on = !l.on;
            w.setEnabled(it.id, l.on);
            if (!l.on) gone.insert(it.id);
            break;
          case 3:  // gains or loses its body
            it.body = !it.body;
            w.setBodyType(it.id, it.body ? BodyType::Kinematic : BodyType::None);
            break;
          case 4:  // grows or shrinks, or turns trigger or solid
            it.radius = 0.3f + unit(rng);
            it.half = {0.3f + 2 * unit(rng), 0.5f, 0.3f + 2 * unit(rng)};
            if (unit(rng) < 0.3f) it.trigger = !it.trigger;
            w.setDesc(it.id, desc(it));
            break;
          default:  // moves, static or not
            it.center = {pos(rng), unit(rng), pos(rng)};
            w.setPose(it.id, it.center, Quat{}, Vec3::one());
            break;
        }
      }
      // The bodies walk a little: half of them in some rounds, a few in the others.
      const float walking = round % 3 == 0 ? 0.5f : 0.03f;
      for (Live& l : items) {
        if (!l.item.body || unit(rng) >= walking) continue;
        l.item.center += Vec3{pos(rng) / 50, 0, pos(rng) / 50};
        w.setPose(l.item.id, l.item.center, Quat{}, Vec3::one());
      }
    }
    std::vector<ContactEvent> ev;
    w.step(0.02f, ev);
    auto [began, stayed, ended] = reportedPairs(ev);
    std::vector<Item> on;
    for (const Live& l : items)
      if (l.on) on.push_back(l.item);
    PairSet now = bruteForce(on);
    ASSERT_GT(now.size(), 20u);
    PairSet wantBegan, wantStayed, wantEnded;
    for (const auto& p : now) (before.count(p) ? wantStayed : wantBegan).insert(p);
    for (const auto& p : before)
      if (!now.count(p) && !gone.count(p.first) && !gone.count(p.second)) wantEnded.insert(p);
    ASSERT_EQ(began, wantBegan);
    ASSERT_EQ(stayed, wantStayed);
    ASSERT_EQ(ended, wantEnded);
    ASSERT_EQ(ev.size(), began.size() + stayed.size() + ended.size());
    before = now;
  }
}

// Thousands of pairs found in one step (a packed square of trigger balls, each touching its
// four neighbours, added in a shuffled order) still come out in order of the lower id, then
// the higher, and every one once.
TEST(PhysicsBroadphase, ManyNewPairsComeOutSortedAndOnce) {
  constexpr int kSide = 40;
  std::vector<int> order(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) order[static_cast<std::size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  PhysicsWorld w;
  for (int cell : order) {
    ProxyId id = w.add(ColliderDesc{Shape::Sphere, {}, {}, 0.3f, 0, true}, BodyType::Kinematic);
    w.setPose(id, {0.5f * static_cast<float>(cell % kSide), 0, 0.5f * static_cast<float>(cell / kSide)}, Quat{},
              Vec3::one());
  }
  std::vector<ContactEvent> ev;
  w.step(0.02f, ev);
  EXPECT_EQ(ev.size(), static_cast<std::size_t>(2 * kSide * (kSide - 1)));
  for (std::size_t i = 0; i < ev.size(); ++i) {
    ASSERT_EQ(ev[i].kind, ContactKind::TriggerBegin);
    ASSERT_LT(ev[i].a, ev[i].b);
    if (i > 0) {
      ASSERT_TRUE(ev[i - 1].a != ev[i].a ? ev[i - 1].a < ev[i].a : ev[i - 1].b < ev[i].b) << i;
    }
  }
}

// Static colliders are indexed once and re-indexed when one is added, moved, resized,
// switched off and on, or gains or loses its body.
TEST(PhysicsBroadphase, ChangedStaticCollidersAreFound) {
  PhysicsWorld w;
  ProxyId probe = w.add(ColliderDesc{Shape::Sphere, {}, {}, 0.5f, 0, false}, BodyType::Kinematic);
  w.setPose(probe, {20, 0, 20}, Quat{}, Vec3::one());
  ProxyId pad = w.add(ColliderDesc{Shape::Box, {}, {1, 1, 1}, 0, 0, true}, BodyType::None);
  auto step = [&] {
    std::vector<ContactEvent> ev;
    w.step(0.02f, ev);
    return ev.size() == 1 && ev[0].a == probe && ev[0].b == pad ? ev[0].kind : ContactKind::CollisionBegin;
  };
  auto quiet = [&] {
    std::vector<ContactEvent> ev;
    w.step(0.02f, ev);
    return ev.empty();
  };
  EXPECT_TRUE(quiet());
  w.setPose(pad, {20, 0, 21.2f}, Quat{}, Vec3::one());
  EXPECT_TRUE(quiet());
  w.setPose(pad, {20, 0, 21.2f}, Quat{}, {1, 1, 2});  // now reaches z = 20.2
  EXPECT_EQ(step(), ContactKind::TriggerBegin);
  w.setDesc(pad, ColliderDesc{Shape::Box, {}, {1, 1, 0.5f}, 0, 0, true});
  EXPECT_EQ(step(), ContactKind::TriggerEnd);
  w.setDesc(pad, ColliderDesc{Shape::Sphere, {}, {}, 1, 0, true});
  EXPECT_EQ(step(), ContactKind::TriggerBegin);
  w.setBodyType(probe, BodyType::None);  // two statics: the pair no longer qualifies
  EXPECT_EQ(step(), ContactKind::TriggerEnd);
  w.setBodyType(pad, BodyType::Kinematic);
  EXPECT_EQ(step(), ContactKind::TriggerBegin);
  w.setBodyType(pad, BodyType::None);
  w.setBodyType(probe, BodyType::Kinematic);
  EXPECT_EQ(step(), ContactKind::TriggerStay);
}

}  // namespace
