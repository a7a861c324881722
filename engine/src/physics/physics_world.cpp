#include "engine/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "physics/id_map.h"
#include "physics/shapes.h"
#include "physics/spatial_grid.h"

namespace engine::physics {

using detail::Aabb;
using detail::IdMap;
using detail::Separation;
using detail::SpatialGrid;
using detail::WorldShape;

namespace {

// Bounds are widened by this much when pairing, so a pair stays a candidate for the
// touching tolerance and for the small moves that depenetration makes within a step.
constexpr float kPairMargin = 0.05f;
constexpr int kSolverIterations = 4;
// Crowds are soft: pairs of dynamic bodies take part in the first passes only, and what
// is left of their overlap is worked off over the next steps.
constexpr int kBodyPairIterations = 2;
// Depenetration stops once no pair is deeper than this.
constexpr float kSettledDepth = 1e-4f;
// A push whose direction lies within 60 degrees of straight against the motion stops it.
constexpr float kStopCosine = 0.5f;
// A surface whose normal lies within 60 degrees of straight up is one a body stands on.
constexpr float kSupportCosine = 0.5f;
constexpr float kStaticCell = 4.0f;
constexpr float kMovingCell = 2.0f;
constexpr std::int64_t kStaticMaxCells = 256;
constexpr std::int64_t kMovingMaxCells = 64;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

bool finite(float v) { return std::isfinite(v); }
bool finite(Vec3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }
bool finite(Quat q) { return finite(q.w) && finite(q.x) && finite(q.y) && finite(q.z); }

std::string describe(Vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g)", static_cast<double>(v.x), static_cast<double>(v.y),
                static_cast<double>(v.z));
  return buf;
}

std::string describe(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

[[noreturn]] void fail(const char* op, const std::string& what) {
  throw std::invalid_argument(std::string("PhysicsWorld::") + op + ": " + what);
}

void checkDesc(const ColliderDesc& d, const char* op) {
  if (d.shape != Shape::Box && d.shape != Shape::Sphere && d.shape != Shape::Capsule)
    fail(op, "unknown collider shape " + std::to_string(static_cast<int>(d.shape)));
  if (!finite(d.center)) fail(op, "collider center must be finite, got " + describe(d.center));
  if (!finite(d.size) || d.size.x < 0 || d.size.y < 0 || d.size.z < 0)
    fail(op, "box size must be finite and >= 0, got " + describe(d.size));
  if (!finite(d.radius) || d.radius < 0)
    fail(op, "collider radius must be finite and >= 0, got " + describe(d.radius));
  if (!finite(d.height) || d.height < 0)
    fail(op, "capsule height must be finite and >= 0, got " + describe(d.height));
}

void checkBody(BodyType b, const char* op) {
  if (b != BodyType::None && b != BodyType::Kinematic && b != BodyType::Dynamic)
    fail(op, "unknown body type " + std::to_string(static_cast<int>(b)));
}

Aabb widened(const Aabb& b, float m) { return {b.min - Vec3{m, m, m}, b.max + Vec3{m, m, m}}; }

// Removes the part of velocity v that runs into a surface which pushed the body along n,
// without ever turning v sideways: a push against the motion stops the body, a glancing
// one only slows it.
void absorb(Vec3& v, Vec3 n) {
  float into = dot(v, n);
  if (into >= 0) return;
  float speed = v.magnitude();
  Vec3 dir = v / speed;
  if (-dot(n, dir) > kStopCosine) {
    v = {};
    return;
  }
  float along = dot(v - n * into, dir);
  v = along > 0 ? dir * along : Vec3{};
}

enum class PairKind : std::uint8_t { Trigger, Solid };

// Which reports a pair can give: trigger pairs need a trigger and a body, solid pairs a
// dynamic body.
bool qualifies(bool triggerA, BodyType bodyA, bool triggerB, BodyType bodyB, PairKind& kind) {
  if (triggerA || triggerB) {
    kind = PairKind::Trigger;
    return bodyA != BodyType::None || bodyB != BodyType::None;
  }
  kind = PairKind::Solid;
  return bodyA == BodyType::Dynamic || bodyB == BodyType::Dynamic;
}

std::uint64_t pairKey(ProxyId a, ProxyId b) {
  ProxyId lo = std::min(a, b), hi = std::max(a, b);
  return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

}  // namespace

struct PhysicsWorld::Impl {
  struct Proxy {
    WorldShape shape;
    Aabb bounds;
    BodyType body = BodyType::None;
    bool trigger = false;  // desc.isTrigger
    bool enabled = true;
    std::uint32_t seen = 0;  // the last static query that visited this proxy
    ProxyId id = 0;          // 0: a free slot
    Vec3 position{};
    Vec3 velocity{};
    ColliderDesc desc;
    Quat rotation{};
    Vec3 scale{1, 1, 1};
  };

  // A kinematic or dynamic proxy during a step. The step copies the bodies into a dense
  // array in grid order, so bodies that touch sit near each other in memory, works on
  // that, and writes the dynamic ones back at the end.
  struct alignas(64) Body {
    WorldShape shape;
    Vec3 velocity{};
    Vec3 moved{};               // displacement during this step
    std::uint32_t movedAt = 0;  // the pass in which it last moved
    std::uint32_t slot = 0;
    ProxyId id = 0;
    BodyType type = BodyType::None;
    bool trigger = false;
  };

  struct Pair {
    std::uint32_t a;  // a body
    std::uint32_t b;  // a body, or the slot of a static proxy if onStatic
    PairKind kind;
    bool onStatic;
    // The distance found in pass evaluatedAt; still valid while neither side has
    // moved since.
    std::uint32_t evaluatedAt = 0;
    float distance = 0;
  };
  struct Contact {
    std::uint64_t key;
    PairKind kind;
  };

  std::vector<Proxy> proxies;
  std::vector<std::uint32_t> freeSlots;
  IdMap slotById;
  ProxyId nextId = 1;
  std::optional<float> ground = 0.0f;
  Vec3 gravity{0, -9.81f, 0};

  SpatialGrid staticGrid{kStaticCell, kStaticMaxCells};
  SpatialGrid movingGrid{kMovingCell, kMovingMaxCells};
  bool staticsDirty = true;
  std::uint32_t stamp = 0;
  std::uint32_t pass = 0;  // counts integration and solver passes within a step

  // Per-step scratch, kept between steps for its capacity.
  std::vector<std::uint32_t> statics, moving;
  std::vector<Body> bodies;
  std::vector<std::uint32_t> bodyOfSlot;  // index into bodies, or kNone
  std::vector<Pair> pairs;
  std::vector<std::uint32_t> solidPairs;
  std::vector<Contact> previous, current, sorting;

  std::uint32_t slotOf(ProxyId id, const char* op) const {
    std::uint32_t slot = id == 0 ? IdMap::kMissing : slotById.find(id);
    if (slot == IdMap::kMissing) fail(op, "no proxy with id " + std::to_string(id));
    return slot;
  }
  Proxy& get(ProxyId id, const char* op) { return proxies[slotOf(id, op)]; }
  const Proxy& get(ProxyId id, const char* op) const { return proxies[slotOf(id, op)]; }

  // Places p's shape at a pose; on failure p is left as it was.
  static void place(Proxy& p, const ColliderDesc& desc, Vec3 position, Quat rotation, Vec3 scale,
                    const char* op) {
    WorldShape s = detail::placeShape(desc, position, rotation, scale);
    Aabb b = detail::boundsOf(s);
    if (!finite(b.min) || !finite(b.max))
      fail(op, "proxy " + std::to_string(p.id) + " would reach beyond the range of float");
    p.shape = s;
    p.bounds = b;
    p.desc = desc;
    p.trigger = desc.isTrigger;
    p.position = position;
    p.rotation = rotation;
    p.scale = scale;
  }

  // Changes to static colliders rebuild their grid at the next step.
  void touched(const Proxy& p) {
    if (p.body == BodyType::None) staticsDirty = true;
  }

  void forgetContacts(ProxyId id) {
    std::erase_if(previous, [id](const Contact& c) {
      return static_cast<ProxyId>(c.key >> 32) == id || static_cast<ProxyId>(c.key) == id;
    });
  }

  void move(Body& b, Vec3 d) const {
    detail::translate(b.shape, d);
    b.moved += d;
    b.movedAt = pass;
  }

  // Pushes a dynamic body out by depth along n. A surface it can stand on lifts it
  // straight up instead, so that a body resting on an edge or a slope does not creep
  // sideways step after step.
  void push(Body& b, Vec3 n, float depth) const {
    if (n.y >= kSupportCosine) {
      move(b, {0, depth / n.y, 0});
    } else {
      move(b, n * depth);
    }
    absorb(b.velocity, n);
  }

  const WorldShape& shapeB(const Pair& pr) const {
    return pr.onStatic ? proxies[pr.b].shape : bodies[pr.b].shape;
  }
  ProxyId idB(const Pair& pr) const { return pr.onStatic ? proxies[pr.b].id : bodies[pr.b].id; }
  bool stillValid(const Pair& pr) const {
    return pr.evaluatedAt > bodies[pr.a].movedAt && (pr.onStatic || pr.evaluatedAt > bodies[pr.b].movedAt);
  }

  std::uint32_t nextStamp() {
    if (++stamp == 0) {
      for (Proxy& p : proxies) p.seen = 0;
      stamp = 1;
    }
    return stamp;
  }

  void step(float dt, std::vector<ContactEvent>& out);
  void collect(float dt);
  void gather();
  void findPairs();
  void depenetrate();
  float holdOnGround();
  void report(std::vector<ContactEvent>& out);
  void scatter();
  void sortContacts();
};

// Sorts this step's contacts by key. A crowd has thousands, so this is a stable radix
// sort on bytes, skipping the bytes that no two keys differ in (ids are far below 2^32).
void PhysicsWorld::Impl::sortContacts() {
  if (current.size() < 64) {
    std::sort(current.begin(), current.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
    return;
  }
  std::uint64_t any = 0, all = ~std::uint64_t{0};
  for (const Contact& c : current) {
    any |= c.key;
    all &= c.key;
  }
  const std::uint64_t varying = any ^ all;
  sorting.resize(current.size());
  for (int shift = 0; shift < 64; shift += 8) {
    if (((varying >> shift) & 0xFF) == 0) continue;
    std::array<std::uint32_t, 257> start{};
    for (const Contact& c : current) ++start[((c.key >> shift) & 0xFF) + 1];
    for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (const Contact& c : current) sorting[start[(c.key >> shift) & 0xFF]++] = c;
    std::swap(current, sorting);
  }
}

// Lists the enabled proxies, moves dynamic ones by gravity and re-indexes changed statics.
void PhysicsWorld::Impl::collect(float dt) {
  moving.clear();
  if (staticsDirty) statics.clear();
  for (std::uint32_t s = 0; s < proxies.size(); ++s) {
    Proxy& p = proxies[s];
    if (p.id == 0 || !p.enabled) continue;
    if (p.body == BodyType::None) {
      if (staticsDirty) statics.push_back(s);
      continue;
    }
    moving.push_back(s);
    if (p.body == BodyType::Dynamic) {
      p.velocity += gravity * dt;
      Vec3 d = p.velocity * dt;
      p.position += d;
      detail::translate(p.shape, d);
      p.bounds.min += d;
      p.bounds.max += d;
    }
  }
  if (staticsDirty) {
    staticGrid.build(statics, [this](std::uint32_t s) { return proxies[s].bounds; });
    staticsDirty = false;
  }
}

void PhysicsWorld::Impl::gather() {
  // Each box is widened by half the margin, so two boxes meet within the margin.
  movingGrid.build(moving, [this](std::uint32_t s) { return widened(proxies[s].bounds, kPairMargin / 2); });
  bodies.clear();
  bodyOfSlot.assign(proxies.size(), kNone);
  movingGrid.forEachEntry([this](std::uint32_t s) {
    if (bodyOfSlot[s] != kNone) return;
    bodyOfSlot[s] = static_cast<std::uint32_t>(bodies.size());
    const Proxy& p = proxies[s];
    Body b;
    b.shape = p.shape;
    b.velocity = p.velocity;
    b.movedAt = p.body == BodyType::Dynamic ? pass : 0;  // gravity moved it
    b.slot = s;
    b.id = p.id;
    b.type = p.body;
    b.trigger = p.trigger;
    bodies.push_back(b);
  });
}

void PhysicsWorld::Impl::findPairs() {
  pairs.clear();
  PairKind kind;
  movingGrid.forEachOverlappingPair([&](std::uint32_t s, std::uint32_t t) {
    const std::uint32_t a = bodyOfSlot[s], b = bodyOfSlot[t];
    const Body& x = bodies[a];
    const Body& y = bodies[b];
    if (qualifies(x.trigger, x.type, y.trigger, y.type, kind)) pairs.push_back({a, b, kind, false});
  });
  for (std::uint32_t a = 0; a < bodies.size(); ++a) {
    const Body& x = bodies[a];
    const std::uint32_t mark = nextStamp();
    staticGrid.query(widened(detail::boundsOf(x.shape), kPairMargin), [&](std::uint32_t t) {
      Proxy& y = proxies[t];
      if (y.seen == mark) return;
      y.seen = mark;
      if (qualifies(x.trigger, x.type, y.trigger, BodyType::None, kind)) pairs.push_back({a, t, kind, true});
    });
  }
}

float PhysicsWorld::Impl::holdOnGround() {
  if (!ground) return 0;
  float deepest = 0;
  for (Body& b : bodies) {
    if (b.type != BodyType::Dynamic) continue;
    float below = *ground - detail::lowestY(b.shape);
    if (below > 0) {
      move(b, {0, below, 0});
      absorb(b.velocity, {0, 1, 0});
      deepest = std::max(deepest, below);
    }
  }
  return deepest;
}

void PhysicsWorld::Impl::depenetrate() {
  // Pairs of dynamic bodies first, so that in each pass static and kinematic solids
  // have the last word and bodies end up outside walls.
  solidPairs.clear();
  std::size_t firstOther = 0;
  for (int bothDynamic = 1; bothDynamic >= 0; --bothDynamic) {
    if (bothDynamic == 0) firstOther = solidPairs.size();
    for (std::uint32_t k = 0; k < pairs.size(); ++k) {
      const Pair& pr = pairs[k];
      if (pr.kind != PairKind::Solid) continue;
      bool dd = !pr.onStatic && bodies[pr.a].type == BodyType::Dynamic && bodies[pr.b].type == BodyType::Dynamic;
      if (dd == (bothDynamic == 1)) solidPairs.push_back(k);
    }
  }
  holdOnGround();
  for (int iter = 0; iter < kSolverIterations; ++iter) {
    ++pass;
    float deepest = 0;
    for (std::size_t n = iter < kBodyPairIterations ? 0 : firstOther; n < solidPairs.size(); ++n) {
      Pair& pr = pairs[solidPairs[n]];
      if (stillValid(pr)) continue;  // apart when last looked at, and nothing moved since
      Body& a = bodies[pr.a];
      Separation sep = detail::separation(a.shape, shapeB(pr));
      pr.evaluatedAt = pass;
      pr.distance = sep.distance;
      if (sep.distance >= 0) continue;
      float depth = -sep.distance;
      deepest = std::max(deepest, depth);
      bool da = a.type == BodyType::Dynamic;
      Body* b = pr.onStatic ? nullptr : &bodies[pr.b];
      bool db = b && b->type == BodyType::Dynamic;
      if (da && db) {
        push(a, -sep.normal, 0.5f * depth);
        push(*b, sep.normal, 0.5f * depth);
      } else if (da) {
        push(a, -sep.normal, depth);
      } else {
        push(*b, sep.normal, depth);
      }
    }
    if (deepest == 0) break;
    deepest = std::max(deepest, holdOnGround());
    if (deepest < kSettledDepth) break;
  }
}

void PhysicsWorld::Impl::report(std::vector<ContactEvent>& out) {
  current.clear();
  for (const Pair& pr : pairs) {
    float tolerance = pr.kind == PairKind::Trigger ? kTriggerTolerance : kContactTolerance;
    float distance = stillValid(pr) ? pr.distance : detail::separation(bodies[pr.a].shape, shapeB(pr)).distance;
    if (distance <= tolerance) current.push_back({pairKey(bodies[pr.a].id, idB(pr)), pr.kind});
  }
  sortContacts();

  auto emit = [&out](ContactKind kind, std::uint64_t key) {
    out.push_back({kind, static_cast<ProxyId>(key >> 32), static_cast<ProxyId>(key)});
  };
  auto begin = [&](const Contact& c) {
    emit(c.kind == PairKind::Trigger ? ContactKind::TriggerBegin : ContactKind::CollisionBegin, c.key);
  };
  auto end = [&](const Contact& c) {
    if (c.kind == PairKind::Trigger) emit(ContactKind::TriggerEnd, c.key);
  };
  std::size_t i = 0, j = 0;
  while (i < previous.size() || j < current.size()) {
    if (j == current.size() || (i < previous.size() && previous[i].key < current[j].key)) {
      end(previous[i++]);
    } else if (i == previous.size() || current[j].key < previous[i].key) {
      begin(current[j++]);
    } else {
      const Contact& was = previous[i++];
      const Contact& now = current[j++];
      if (was.kind != now.kind) {
        end(was);
        begin(now);
      } else if (now.kind == PairKind::Trigger) {
        emit(ContactKind::TriggerStay, now.key);
      }
    }
  }
  std::swap(previous, current);
}

void PhysicsWorld::Impl::scatter() {
  for (const Body& b : bodies) {
    if (b.type != BodyType::Dynamic) continue;
    Proxy& p = proxies[b.slot];
    p.shape = b.shape;
    p.position += b.moved;
    p.bounds.min += b.moved;
    p.bounds.max += b.moved;
    p.velocity = b.velocity;
  }
}

void PhysicsWorld::Impl::step(float dt, std::vector<ContactEvent>& out) {
  if (!finite(dt) || dt < 0) fail("step", "dt must be finite and >= 0, got " + describe(dt));
  pass = 1;
  collect(dt);
  gather();
  findPairs();
  depenetrate();
  report(out);
  scatter();
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

ProxyId PhysicsWorld::add(const ColliderDesc& desc, BodyType body) {
  checkDesc(desc, "add");
  checkBody(body, "add");
  Impl& w = *impl_;
  if (w.nextId == 0) fail("add", "proxy ids are exhausted");
  Impl::Proxy p;
  p.id = w.nextId;
  p.body = body;
  Impl::place(p, desc, {}, Quat{}, Vec3::one(), "add");
  std::uint32_t slot;
  if (!w.freeSlots.empty()) {
    slot = w.freeSlots.back();
    w.freeSlots.pop_back();
    w.proxies[slot] = p;
  } else {
    slot = static_cast<std::uint32_t>(w.proxies.size());
    w.proxies.push_back(p);
  }
  w.slotById.insert(p.id, slot);
  ++w.nextId;
  w.touched(p);
  return p.id;
}

void PhysicsWorld::remove(ProxyId id) {
  Impl& w = *impl_;
  std::uint32_t slot = w.slotOf(id, "remove");
  w.touched(w.proxies[slot]);
  w.forgetContacts(id);
  w.proxies[slot] = Impl::Proxy{};
  w.freeSlots.push_back(slot);
  w.slotById.erase(id);
}

bool PhysicsWorld::contains(ProxyId id) const { return id != 0 && impl_->slotById.find(id) != IdMap::kMissing; }

std::size_t PhysicsWorld::size() const { return impl_->slotById.size(); }

void PhysicsWorld::setDesc(ProxyId id, const ColliderDesc& desc) {
  checkDesc(desc, "setDesc");
  Impl::Proxy& p = impl_->get(id, "setDesc");
  Impl::place(p, desc, p.position, p.rotation, p.scale, "setDesc");
  impl_->touched(p);
}

const ColliderDesc& PhysicsWorld::desc(ProxyId id) const { return impl_->get(id, "desc").desc; }

void PhysicsWorld::setEnabled(ProxyId id, bool on) {
  Impl::Proxy& p = impl_->get(id, "setEnabled");
  if (p.enabled == on) return;
  p.enabled = on;
  impl_->touched(p);
  if (!on) {
    p.velocity = {};
    impl_->forgetContacts(id);
  }
}

bool PhysicsWorld::enabled(ProxyId id) const { return impl_->get(id, "enabled").enabled; }

void PhysicsWorld::setBodyType(ProxyId id, BodyType body) {
  checkBody(body, "setBodyType");
  Impl::Proxy& p = impl_->get(id, "setBodyType");
  if (p.body == body) return;
  impl_->touched(p);
  p.body = body;
  p.velocity = {};
  impl_->touched(p);
}

BodyType PhysicsWorld::bodyType(ProxyId id) const { return impl_->get(id, "bodyType").body; }

void PhysicsWorld::setPose(ProxyId id, Vec3 position, Quat rotation, Vec3 scale) {
  Impl::Proxy& p = impl_->get(id, "setPose");
  if (!finite(position)) fail("setPose", "position must be finite, got " + describe(position));
  if (!finite(rotation) || rotation.w * rotation.w + rotation.x * rotation.x +
                                   rotation.y * rotation.y + rotation.z * rotation.z < 1e-12f)
    fail("setPose", "rotation must be a finite, non-zero quaternion");
  if (!finite(scale)) fail("setPose", "scale must be finite, got " + describe(scale));
  // Owners push every pose before every step; an unchanged one costs nothing.
  if (p.position == position && p.scale == scale && p.rotation.w == rotation.w &&
      p.rotation.x == rotation.x && p.rotation.y == rotation.y && p.rotation.z == rotation.z)
    return;
  Impl::place(p, p.desc, position, rotation, scale, "setPose");
  impl_->touched(p);
}

Vec3 PhysicsWorld::position(ProxyId id) const { return impl_->get(id, "position").position; }

Vec3 PhysicsWorld::velocity(ProxyId id) const { return impl_->get(id, "velocity").velocity; }

void PhysicsWorld::setGroundHeight(std::optional<float> y) {
  if (y && !finite(*y)) fail("setGroundHeight", "height must be finite, got " + describe(*y));
  impl_->ground = y;
}

std::optional<float> PhysicsWorld::groundHeight() const { return impl_->ground; }

void PhysicsWorld::setGravity(Vec3 g) {
  if (!finite(g)) fail("setGravity", "gravity must be finite, got " + describe(g));
  impl_->gravity = g;
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::step(float dt, std::vector<ContactEvent>& out) { impl_->step(dt, out); }

}  // namespace engine::physics
