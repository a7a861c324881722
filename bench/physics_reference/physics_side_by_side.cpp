// The same campus crowd stepped side by side in our physics world, in a collision-only Bullet
// world and in a Box2D 2.4 world (top-down 2D), in one process, one step of each in turn, so
// that the machine's load falls on all three alike.
//
// The scene: 200 static boxes (160 props, 40 long walls, turned about y), 100 static trigger
// pads and N mixed bodies: 60% walkers (dynamic capsules whose position the game sets every
// step, as it does for characters), 15% agents (kinematic capsules) and 25% items (dynamic
// spheres that fall and rest; one is dropped anew at a fresh spot every step).
//
// What each engine does per step:
//   ours    PhysicsWorld::step: gravity, pairs, push-out (up to 4 passes), begin/stay/end reports.
//   Bullet  a btCollisionWorld (dynamic AABB tree broadphase): gravity and the ground as in
//           ours, performDiscreteCollisionDetection, then one push-out pass over the contact
//           manifolds (dynamic bodies out of solids, two dynamic bodies share the correction);
//           trigger overlaps are counted from the manifolds.
//   Box2D   b2World::Step with 1 velocity and 4 position iterations, no gravity (the ground
//           plane is the 2D world); walkers and agents get the velocity that reaches their
//           next position; pads are sensors, begin and end counted by a listener.
//
// Each benchmark iteration runs one step in every engine and times each; the iteration's
// time is ours. Counters per repetition: microseconds per step of each engine and the
// ratios ours / Bullet and ours / Box2D; the aggregates give their median and spread.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>
#include <btBulletCollisionCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/physics_world.h"

namespace {

using engine::Quat;
using engine::Vec3;
namespace ph = engine::physics;

constexpr float kDt = 0.02f;
constexpr float kGravity = -9.81f;
constexpr float kWalkerRadius = 0.4f, kWalkerHeight = 1.8f, kItemRadius = 0.15f;

enum class Kind { Walker, Agent, Item };

struct StaticBox {
  Vec3 center, size;
  float yawDegrees;
  bool trigger;
};
struct BodySpec {
  Kind kind;
  Vec3 start;
  Vec3 velocity;  // walkers and agents: horizontal walking velocity
};
struct Layout {
  float half = 30;
  std::vector<StaticBox> statics;
  std::vector<BodySpec> bodies;
  std::vector<Vec3> drops;  // where items are dropped anew, in turn
};

Layout makeLayout(int bodies, float side) {
  Layout l;
  l.half = side / 2;
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> spot(-l.half, l.half), unit(0, 1);
  for (int i = 0; i < 200; ++i) {
    Vec3 size = i < 160 ? Vec3{0.5f + 1.5f * unit(rng), 1 + 2 * unit(rng), 0.5f + 1.5f * unit(rng)}
                        : Vec3{0.3f, 3, 4 + 6 * unit(rng)};
    l.statics.push_back({{spot(rng), size.y / 2, spot(rng)}, size, 90 * unit(rng), false});
  }
  for (int i = 0; i < 100; ++i) l.statics.push_back({{spot(rng), 0, spot(rng)}, {2, 0.2f, 2}, 0, true});
  for (int i = 0; i < bodies; ++i) {
    float pick = unit(rng);
    Kind kind = pick < 0.6f ? Kind::Walker : pick < 0.75f ? Kind::Agent : Kind::Item;
    float heading = 2 * engine::kPi * unit(rng);
    float speed = 1 + 2 * unit(rng);
    Vec3 start{spot(rng), kind == Kind::Item ? 0.5f + 2 * unit(rng) : kWalkerHeight / 2, spot(rng)};
    l.bodies.push_back({kind, start, Vec3{std::sin(heading), 0, std::cos(heading)} * speed});
  }
  for (int i = 0; i < 4096; ++i) l.drops.push_back({spot(rng), 2.5f, spot(rng)});
  return l;
}

// The walking every engine gets: walkers step on from where physics left them and turn when
// something pushed them; agents follow their own path; one item is dropped anew per step.
template <class Engine>
class Driver {
 public:
  Driver(const Layout& layout) : layout_(layout), engine_(layout), rng_(7) {
    for (const BodySpec& b : layout.bodies) walk_.push_back({b.velocity, b.start});
  }
  void step() {
    for (std::size_t i = 0; i < walk_.size(); ++i) {
      Kind kind = layout_.bodies[i].kind;
      if (kind == Kind::Item) continue;
      Walk& w = walk_[i];
      Vec3 from = kind == Kind::Walker ? engine_.position(i) : w.target;
      w.target = from + w.velocity * kDt;
      if (std::fabs(w.target.x) > layout_.half) w.velocity.x = -w.velocity.x;
      if (std::fabs(w.target.z) > layout_.half) w.velocity.z = -w.velocity.z;
      engine_.setPosition(i, w.target);
    }
    if (!items_.empty()) {
      engine_.setPosition(items_[next_ % items_.size()], layout_.drops[next_ % layout_.drops.size()]);
      ++next_;
    }
    engine_.step();
    for (std::size_t i = 0; i < walk_.size(); ++i) {
      if (layout_.bodies[i].kind != Kind::Walker) continue;
      Vec3 moved = engine_.position(i) - walk_[i].target;
      if (moved.x * moved.x + moved.z * moved.z > 1e-4f) {
        float heading = 2 * engine::kPi * unit_(rng_);
        walk_[i].velocity = Vec3{std::sin(heading), 0, std::cos(heading)} * walk_[i].velocity.magnitude();
      }
    }
  }
  void collectItems() {
    for (std::size_t i = 0; i < layout_.bodies.size(); ++i)
      if (layout_.bodies[i].kind == Kind::Item) items_.push_back(i);
  }
  Engine& engine() { return engine_; }

 private:
  struct Walk {
    Vec3 velocity;
    Vec3 target;
  };
  const Layout& layout_;
  Engine engine_;
  std::vector<Walk> walk_;
  std::vector<std::size_t> items_;
  std::size_t next_ = 0;
  std::mt19937 rng_;
  std::uniform_real_distribution<float> unit_{0, 1};
};

class Ours {
 public:
  explicit Ours(const Layout& l) {
    for (const StaticBox& s : l.statics) {
      ph::ColliderDesc d;
      d.size = s.size;
      d.isTrigger = s.trigger;
      ph::ProxyId id = world_.add(d, ph::BodyType::None);
      world_.setPose(id, s.center, Quat::axisAngle({0, 1, 0}, s.yawDegrees), Vec3::one());
    }
    for (const BodySpec& b : l.bodies) {
      ph::ColliderDesc d;
      d.shape = b.kind == Kind::Item ? ph::Shape::Sphere : ph::Shape::Capsule;
      d.radius = b.kind == Kind::Item ? kItemRadius : kWalkerRadius;
      d.height = kWalkerHeight;
      ph::ProxyId id = world_.add(d, b.kind == Kind::Agent ? ph::BodyType::Kinematic : ph::BodyType::Dynamic);
      world_.setPose(id, b.start, Quat{}, Vec3::one());
      ids_.push_back(id);
    }
    events_.reserve(8192);
  }
  Vec3 position(std::size_t i) const { return world_.position(ids_[i]); }
  void setPosition(std::size_t i, Vec3 p) { world_.setPose(ids_[i], p, Quat{}, Vec3::one()); }
  void step() {
    events_.clear();
    world_.step(kDt, events_);
    reports += events_.size();
  }
  std::size_t reports = 0;

 private:
  ph::PhysicsWorld world_;
  std::vector<ph::ProxyId> ids_;
  std::vector<ph::ContactEvent> events_;
};

class BulletCollisionOnly {
 public:
  explicit BulletCollisionOnly(const Layout& l)
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_),
        walkerShape_(kWalkerRadius, kWalkerHeight - 2 * kWalkerRadius), itemShape_(kItemRadius) {
    world_.setForceUpdateAllAabbs(false);
    for (const StaticBox& s : l.statics) {
      shapes_.push_back(std::make_unique<btBoxShape>(btVector3(s.size.x / 2, s.size.y / 2, s.size.z / 2)));
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shapes_.back().get());
      btTransform t;
      t.setIdentity();
      t.setOrigin(btVector3(s.center.x, s.center.y, s.center.z));
      t.setRotation(btQuaternion(btVector3(0, 1, 0), s.yawDegrees * engine::kPi / 180));
      o->setWorldTransform(t);
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                           (s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
      world_.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      statics_.push_back(std::move(o));
    }
    for (const BodySpec& b : l.bodies) {
      Body body;
      body.kind = b.kind;
      body.object = std::make_unique<btCollisionObject>();
      body.object->setCollisionShape(b.kind == Kind::Item ? static_cast<btCollisionShape*>(&itemShape_) : &walkerShape_);
      body.object->setCollisionFlags(b.kind == Kind::Agent ? btCollisionObject::CF_KINEMATIC_OBJECT : 0);
      body.object->setActivationState(DISABLE_DEACTIVATION);
      body.object->setUserIndex(static_cast<int>(bodies_.size()));
      body.position = b.start;
      bodies_.push_back(std::move(body));
      place(bodies_.back());
      world_.addCollisionObject(bodies_.back().object.get(), btBroadphaseProxy::DefaultFilter,
                                btBroadphaseProxy::AllFilter);
    }
  }
  Vec3 position(std::size_t i) const { return bodies_[i].position; }
  void setPosition(std::size_t i, Vec3 p) {
    bodies_[i].position = p;
    place(bodies_[i]);
  }
  void step() {
    // Gravity and the ground, as our world applies them.
    for (Body& b : bodies_) {
      if (b.kind == Kind::Agent) continue;
      b.velocityY += kGravity * kDt;
      b.position.y += b.velocityY * kDt;
      float lowest = b.position.y - (b.kind == Kind::Item ? kItemRadius : kWalkerHeight / 2);
      if (lowest < 0) {
        b.position.y -= lowest;
        b.velocityY = 0;
      }
      place(b);
    }
    world_.performDiscreteCollisionDetection();
    btDispatcher* d = world_.getDispatcher();
    for (int m = 0; m < d->getNumManifolds(); ++m) {
      btPersistentManifold* manifold = d->getManifoldByIndexInternal(m);
      const btCollisionObject* a = manifold->getBody0();
      const btCollisionObject* b = manifold->getBody1();
      bool trigger = ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
      for (int c = 0; c < manifold->getNumContacts(); ++c) {
        const btManifoldPoint& pt = manifold->getContactPoint(c);
        if (pt.getDistance() > 0) continue;
        if (trigger) {
          ++reports;
          break;
        }
        pushApart(a, b, pt);
      }
    }
  }
  std::size_t reports = 0;

 private:
  struct Body {
    Kind kind;
    std::unique_ptr<btCollisionObject> object;
    Vec3 position;
    float velocityY = 0;
  };

  void place(Body& b) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(b.position.x, b.position.y, b.position.z));
    b.object->setWorldTransform(t);
  }
  Body* dynamicBody(const btCollisionObject* o) {
    if (o->isStaticOrKinematicObject()) return nullptr;
    return &bodies_[static_cast<std::size_t>(o->getUserIndex())];
  }
  // The contact's normal points from b to a; a dynamic body leaves along it by the depth.
  void pushApart(const btCollisionObject* a, const btCollisionObject* b, const btManifoldPoint& pt) {
    Body* da = dynamicBody(a);
    Body* db = dynamicBody(b);
    if (!da && !db) return;
    const btVector3 n = pt.m_normalWorldOnB * -pt.getDistance();
    const float share = da && db ? 0.5f : 1.0f;
    if (da) {
      da->position += Vec3{n.x(), n.y(), n.z()} * share;
      place(*da);
    }
    if (db) {
      db->position -= Vec3{n.x(), n.y(), n.z()} * share;
      place(*db);
    }
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btCollisionWorld world_;
  btCapsuleShape walkerShape_;
  btSphereShape itemShape_;
  std::vector<std::unique_ptr<btBoxShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::vector<Body> bodies_;
};

class Box2D {
 public:
  explicit Box2D(const Layout& l) : world_(b2Vec2(0, 0)) {
    world_.SetContactListener(&listener_);
    for (const StaticBox& s : l.statics) {
      b2BodyDef def;
      def.position.Set(s.center.x, s.center.z);
      def.angle = -s.yawDegrees * engine::kPi / 180;
      b2Body* body = world_.CreateBody(&def);
      b2PolygonShape box;
      box.SetAsBox(s.size.x / 2, s.size.z / 2);
      b2FixtureDef fixture;
      fixture.shape = &box;
      fixture.isSensor = s.trigger;
      body->CreateFixture(&fixture);
    }
    for (const BodySpec& b : l.bodies) {
      b2BodyDef def;
      def.type = b.kind == Kind::Agent ? b2_kinematicBody : b2_dynamicBody;
      def.position.Set(b.start.x, b.start.z);
      def.fixedRotation = true;
      b2Body* body = world_.CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = b.kind == Kind::Item ? kItemRadius : kWalkerRadius;
      b2FixtureDef fixture;
      fixture.shape = &circle;
      fixture.density = 1;
      body->CreateFixture(&fixture);
      bodies_.push_back(body);
      heights_.push_back(b.start.y);
      kinds_.push_back(b.kind);
    }
  }
  Vec3 position(std::size_t i) const {
    b2Vec2 p = bodies_[i]->GetPosition();
    return {p.x, heights_[i], p.y};
  }
  // Walkers and agents are given the velocity that takes them there in one step, the way a
  // character is steered in Box2D (a teleport per body would search for new contacts each
  // time); a dropped item is teleported.
  void setPosition(std::size_t i, Vec3 p) {
    b2Body* body = bodies_[i];
    if (kinds_[i] == Kind::Item) {
      body->SetTransform(b2Vec2(p.x, p.z), 0);
      body->SetLinearVelocity(b2Vec2(0, 0));
    } else {
      b2Vec2 now = body->GetPosition();
      body->SetLinearVelocity(b2Vec2((p.x - now.x) / kDt, (p.z - now.y) / kDt));
    }
    heights_[i] = p.y;
  }
  void step() {
    world_.Step(kDt, 1, 4);
    reports = listener_.reports;
  }
  std::size_t reports = 0;

 private:
  struct Listener : b2ContactListener {
    void BeginContact(b2Contact*) override { ++reports; }
    void EndContact(b2Contact*) override { ++reports; }
    std::size_t reports = 0;
  };
  Listener listener_;
  b2World world_;
  std::vector<b2Body*> bodies_;
  std::vector<float> heights_;
  std::vector<Kind> kinds_;
};

template <class E>
double timedStep(Driver<E>& d) {
  auto t0 = std::chrono::steady_clock::now();
  d.step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PhysicsSideBySide(benchmark::State& state) {
  const Layout layout = makeLayout(static_cast<int>(state.range(0)), static_cast<float>(state.range(1)));
  Driver<Ours> ours(layout);
  Driver<BulletCollisionOnly> bullet(layout);
  Driver<Box2D> box2d(layout);
  ours.collectItems();
  bullet.collectItems();
  box2d.collectItems();
  // Let the items fall and the crowd untangle.
  for (int i = 0; i < 100; ++i) {
    ours.step();
    bullet.step();
    box2d.step();
  }
  double tOurs = 0, tBullet = 0, tBox2d = 0;
  for (auto _ : state) {
    const double o = timedStep(ours);
    tOurs += o;
    tBullet += timedStep(bullet);
    tBox2d += timedStep(box2d);
    state.SetIterationTime(o);
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["ours_us"] = 1e6 * tOurs / steps;
  state.counters["bullet_us"] = 1e6 * tBullet / steps;
  state.counters["box2d_us"] = 1e6 * tBox2d / steps;
  state.counters["ours_vs_bullet"] = tOurs / tBullet;
  state.counters["ours_vs_box2d"] = tOurs / tBox2d;
}

BENCHMARK(BM_PhysicsSideBySide)
    ->ArgNames({"bodies", "side_m"})
    ->Args({100, 60})
    ->Args({1000, 60})
    ->Args({10000, 100})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.3)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
