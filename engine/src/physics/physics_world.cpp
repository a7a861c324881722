#include "engine/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "physics/id_map.h"
#include "physics/index_list.h"
#include "physics/moving_grid.h"
#include "physics/shapes.h"
#include "physics/spatial_grid.h"

namespace engine::physics {

using detail::Aabb;
using detail::IdMap;
using detail::IndexList;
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
// A moving proxy's pairs are found within its bounds widened by this much, and kept until
// it leaves them: walking characters cover that in several steps.
constexpr float kFatMargin = 0.3f;
// Below this many box tests, proxies whose pairs are found again are checked against every
// moving proxy rather than through the grid (a grid query costs about as much as a dozen or two
// box tests over proxies spread through memory).
constexpr std::size_t kBruteForceWork = 16;
// From this many pairs on, sorting them by key counts digits rather than comparing.
constexpr std::size_t kRadixSortMin = 1024;
// Up to this many new pairs are merged in a block at a time, each after a binary search.
constexpr std::size_t kBlockMergeMax = 32;
// More proxies came, went or changed kind before a step than this, and the step lists them all
// again.
constexpr std::size_t kManyRelists = 32;
// More statics changed in one step than this, and every pair is found again.
constexpr std::size_t kManyStatics = 16;
// A dynamic body at rest (no velocity, and moved less than this in a step) for this many
// steps in a row sleeps.
constexpr float kSleepDrift = 1e-4f;
constexpr std::uint8_t kStepsToSleep = 8;
// The longest a touch of resting pairs holds parking off, in steps.
constexpr std::uint32_t kMaxParkHoldOff = 1024;
// A bouncy body that would leave the ground slower than this stays on it instead: a few
// bounces, each smaller, then rest.
constexpr float kMinBounceSpeed = 0.5f;

bool finite(float v) { return std::isfinite(v); }
// v - v is 0 for a finite v and NaN otherwise, and a NaN carries through the sum: one compare
// for all the values.
bool finite(Vec3 v) { return (v.x - v.x) + (v.y - v.y) + (v.z - v.z) == 0.0f; }
bool finite(Quat q) { return (q.w - q.w) + (q.x - q.x) + (q.y - q.y) + (q.z - q.z) == 0.0f; }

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

// Failures built out of line, so that the calls checking every pose stay small enough to inline
// and keep their values in registers.
[[noreturn, gnu::noinline, gnu::cold]] void failMissing(const char* op, ProxyId id) {
  fail(op, "no proxy with id " + std::to_string(id));
}
[[noreturn, gnu::noinline, gnu::cold]] void failValue(const char* op, const char* what, Vec3 v) {
  fail(op, what + describe(v));
}
[[noreturn, gnu::noinline, gnu::cold]] void failRotation(const char* op) {
  fail(op, "rotation must be a finite, non-zero quaternion");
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

bool overlaps(const Aabb& a, const Aabb& b) {
  return (a.min.x <= b.max.x) & (b.min.x <= a.max.x) & (a.min.z <= b.max.z) & (b.min.z <= a.max.z) &
         (a.min.y <= b.max.y) & (b.min.y <= a.max.y);
}

bool inside(const Aabb& inner, const Aabb& outer) {
  return (outer.min.x <= inner.min.x) & (outer.min.y <= inner.min.y) & (outer.min.z <= inner.min.z) &
         (inner.max.x <= outer.max.x) & (inner.max.y <= outer.max.y) & (inner.max.z <= outer.max.z);
}

bool sameRotation(Quat a, Quat b) { return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z; }

// Equal bit for bit: +0 and -0 differ, as they can in what a query makes of them.
bool sameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

// The part of absorb for a velocity that runs into the surface (into < 0), out of line: most
// pushes meet a body already at rest.
[[gnu::noinline]] void absorbInto(Vec3& v, Vec3 n, float into) {
  float speed = v.magnitude();
  Vec3 dir = v / speed;
  if (-dot(n, dir) > kStopCosine) {
    v = {};
    return;
  }
  float along = dot(v - n * into, dir);
  v = along > 0 ? dir * along : Vec3{};
}

// Removes the part of velocity v that runs into a surface which pushed the body along n,
// without ever turning v sideways: a push against the motion stops the body, a glancing
// one only slows it.
inline void absorb(Vec3& v, Vec3 n) {
  const float into = dot(v, n);
  if (into >= 0) return;
  absorbInto(v, n, into);
}

// Between two dynamic bodies only a fall is stopped: a body sent flying sideways (a launch)
// keeps its way through the others it is made among, and slides off a pile it lands on.
void absorbFall(Vec3& v, Vec3 n) {
  if (v.x == 0 && v.z == 0) {
    absorb(v, n);
    return;
  }
  Vec3 fall{0, v.y, 0};
  absorb(fall, n);
  v = {v.x, fall.y, v.z};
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
    detail::Placement placed;  // shape, bounds, and what a move under the same rotation needs
    Aabb fat;                  // a moving proxy's bounds, widened when its pairs were last found
    Vec3 position{};
    Vec3 velocity{};
    Vec3 moved{};              // during a step: how far pushes have moved it
    Vec3 stepStart{};          // during a step: where it was before it
    std::uint64_t groundClearAt = 0;  // the clock when it was last found clear of the ground
    std::uint32_t seen = 0;    // the last query that visited this proxy
    ProxyId id = 0;            // 0: a free slot
    BodyType body = BodyType::None;
    bool trigger = false;      // desc.isTrigger
    bool enabled = true;
    bool asleep = false;       // a dynamic body at rest, left alone until something stirs it
    bool queued = false;       // listed in active for the next step
    bool rePair = false;       // listed in rePairs: its pairs are found again at the next step
    std::uint8_t stillSteps = 0;
    float bounce = 0;          // restitution against the ground
    ColliderDesc desc;
    Quat rotation{};
    Vec3 scale{1, 1, 1};
    // Stamps the shape's placement: everything of it but its centre changes only when it is
    // placed anew, and then this changes too.
    std::uint64_t placedAt = 0;
    const WorldShape& shape() const { return placed.shape; }
  };

  // A query between the two shapes of a pair and what it gave. The queries depend on the
  // shapes alone, so the same placements with the same centres, bit for bit, give the same
  // answer again. Resting bodies come back to the same spot step after step, so most pushes and
  // reports of a pile repeat the one before.
  struct Remembered {
    Vec3 centerA{}, centerB{};
    Separation answer{};
    std::uint64_t placedA = 0, placedB = 0;  // 0: nothing remembered
    bool holds(const Proxy& a, const Proxy& b) const {
      return placedA == a.placedAt && placedB == b.placedAt && sameBits(centerA, a.shape().center) &&
             sameBits(centerB, b.shape().center);
    }
    void keep(const Proxy& a, const Proxy& b, Separation s) {
      centerA = a.shape().center;
      centerB = b.shape().center;
      answer = s;
      placedA = a.placedAt;
      placedB = b.placedAt;
    }
  };

  // A candidate pair: two proxies whose widened bounds overlap, at least one of them moving,
  // that could give reports. Kept from step to step while both stay inside their widened
  // bounds.
  struct Pair {
    std::uint64_t key;  // pairKey of the two ids; pairs are kept in this order
    std::uint32_t a;    // a moving proxy (the one with the lower id if both move)
    std::uint32_t b;
    PairKind kind;
    bool onStatic;
    // Whether the bounds were near when the clock read nearAt; still so while neither side
    // has moved since.
    bool wasNear = false;
    // The distance found when the clock read evaluatedAt; still valid while neither side
    // has moved since.
    float distance = 0;
    std::uint64_t evaluatedAt = 0;
    std::uint64_t nearAt = 0;
    std::uint32_t memory = kNoMemory;  // its entry in memories, once it has one
  };
  static constexpr std::uint32_t kNoMemory = 0xFFFFFFFFu;
  // A pair's last answers in the first two push-out passes and in the report, each for its own
  // place in the step. Kept apart from the pairs, which the step moves about.
  struct PairMemory {
    std::array<Remembered, 2> passes{};
    Remembered reported{};
  };
  struct Contact {
    std::uint64_t key;
    PairKind kind;
  };

  std::vector<Proxy> proxies;
  // By slot, beside the proxies, for the loops over pairs: the clock when its shape last
  // changed.
  std::vector<std::uint64_t> movedAt;
  std::vector<std::uint32_t> freeSlots;
  IdMap slotById;
  ProxyId nextId = 1;
  std::optional<float> ground = 0.0f;
  Vec3 gravity{0, -9.81f, 0};

  SpatialGrid staticGrid{kStaticCell, kStaticMaxCells};
  // The moving proxies by their widened bounds, kept from step to step.
  detail::MovingGrid movingGrid{kMovingCell, kMovingMaxCells};
  bool listsDirty = true;    // which proxies are static and which move: listed again at the next step
  std::size_t relisted = 0;  // slots brought in line with the lists since they were last made
  bool staticsDirty = true;  // the static grid
  bool firstStep = true;     // no pairs yet: they are all found at once
  bool wakeAll = false;     // the ground, gravity or the step length changed
  // A proxy went, turned off or changed kind, or a static changed: solid bodies may have rested
  // on it. A trigger body rests on the ground plane alone, so only wakeAll wakes it.
  bool wakeSolids = false;
  float lastDt = -1;
  std::uint32_t stamp = 0;
  // Counts changes of shapes and evaluations of pairs; it only grows, within and across steps.
  std::uint64_t clock = 1;
  std::uint64_t lastStepEnd = 0;
  std::uint64_t groundMovedAt = 0;  // the clock when the ground last changed
  std::uint64_t placements = 0;     // counts placements, for Proxy::placedAt

  std::vector<std::uint32_t> statics, moving;  // enabled proxies by kind, in slot order
  std::vector<Pair> pairs;
  // Entries of the pairs that have one, in pairs and in parked; a pair's entry is its own until
  // the pair goes, and entries of pairs gone are dropped once they pile up.
  std::vector<PairMemory> memories;
  IndexList awake;     // this step: dynamic bodies that move
  IndexList repaired;  // this step: moving proxies whose pairs are found again
  IndexList near, solidPairs, otherSolids;  // this step: indices into pairs
  IndexList sleeperPairs;
  // Solid bodies that fell asleep since they were last all woken; some may be awake again, or
  // listed twice.
  IndexList sleepingSolids;
  std::vector<Pair> sortScratch;
  std::vector<Pair> fresh;  // this step: the new pairs
  // Pairs whose two sides rest (statics and dynamic bodies asleep) are parked here, in key
  // order, out of the step's walks: their near answer and distance hold until a side is
  // stirred, and then they come back to pairs before the step looks at them (a sleeper woken by
  // a touch within the step brings every parked pair back, and the step looks again).
  // A parked pair's contact stands while it is parked: it leaves previous when the pair is
  // parked and comes back when the pair does, and parkedStays lists the parked trigger pairs in
  // contact, which stay in every step's reports.
  std::vector<Pair> parked;
  std::vector<std::uint64_t> parkedStays;
  std::vector<std::uint32_t> parkedSides;  // by slot: how many parked pairs it is a side of
  IndexList toPark;       // this step: indices into pairs, ascending
  std::vector<std::uint8_t> unparking;     // by slot, while pairs are unparked
  std::vector<Pair> unparked;
  // Parking pays while touches of resting pairs are rare. A touch that brings them all back
  // holds parking off for a while, twice as long each time it comes soon after; steps without
  // one shorten the hold again.
  std::uint32_t parkHoldOff = 0;   // steps left without parking
  std::uint32_t holdOffSteps = 1;  // the next hold
  std::uint32_t calmSteps = 0;     // steps parked without a touch since the hold last changed
  std::size_t firstOther = 0;  // solidPairs: where the pairs that are not of two dynamic bodies start
  std::vector<Contact> previous, current;
  IndexList movedBodies;
  // By slot, beside the proxies, for the loops over pairs: whether a proxy's pairs are found
  // again this step.
  std::vector<std::uint8_t> repairing;
  IndexList marked;  // the slots set in repairing, cleared at the next step
  // Moving proxies the next step looks at: bodies awake after the last step and proxies posed,
  // stirred or changed since. The others (bodies asleep, agents standing still) are left alone.
  IndexList active;
  // Proxies whose pairs are found again at the next step: added, turned on or off, changed in
  // shape or kind, and statics that were posed.
  IndexList rePairs;
  std::size_t staticRePairs = 0;      // of them, how many were static when listed
  IndexList changedStatics;  // this step: statics whose pairs are found again

  std::uint32_t slotOf(ProxyId id, const char* op) const {
    std::uint32_t slot = id == 0 ? IdMap::kMissing : slotById.find(id);
    if (slot == IdMap::kMissing) failMissing(op, id);
    return slot;
  }
  Proxy& get(ProxyId id, const char* op) { return proxies[slotOf(id, op)]; }
  const Proxy& get(ProxyId id, const char* op) const { return proxies[slotOf(id, op)]; }

  [[noreturn, gnu::noinline, gnu::cold]] static void tooFar(const Proxy& p, const char* op) {
    fail(op, "proxy " + std::to_string(p.id) + " would reach beyond the range of float");
  }
  // Places p's shape at a pose with a new description; on failure p is left as it was.
  void place(Proxy& p, const ColliderDesc& desc, Vec3 position, Quat rotation, Vec3 scale, const char* op) {
    if (!detail::placeInto(p.placed, desc, position, rotation, scale)) tooFar(p, op);
    p.placedAt = ++placements;
    p.desc = desc;
    p.trigger = desc.isTrigger;
    posed(p, position, rotation, scale);
  }
  // Moves p's shape to a position under the rotation and scale it has; on failure p is left as
  // it was. Moving the shape gives the same bits as placing it anew.
  void moveTo(Proxy& p, Vec3 position) {
    detail::Placement& placed = p.placed;
    const Vec3 center = detail::centerAt(placed, position);
    const Aabb bounds{center - placed.extent, center + placed.extent};
    if (!finite(bounds.min) || !finite(bounds.max)) tooFar(p, "setPose");
    placed.shape.center = center;
    placed.bounds = bounds;
  }
  // Places a proxy's shape at a pose with another rotation or scale, out of the way of the
  // moves that keep them; on failure the proxy is left as it was.
  [[gnu::noinline]] void turnTo(std::uint32_t slot, Vec3 position, Quat rotation, Vec3 scale) {
    const float norm2 = rotation.w * rotation.w + rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z;
    // One test for the usual pose, each in turn for the message otherwise.
    if (!(finite(position) && finite(scale) && norm2 - norm2 == 0.0f && norm2 >= 1e-12f)) {
      if (!finite(position)) failValue("setPose", "position must be finite, got ", position);
      if (!finite(rotation) || norm2 < 1e-12f) failRotation("setPose");
      if (!finite(scale)) failValue("setPose", "scale must be finite, got ", scale);
    }
    Proxy& p = proxies[slot];
    if (!detail::placeInto(p.placed, p.desc, position, rotation, scale)) tooFar(p, "setPose");
    p.placedAt = ++placements;
    posed(slot, position, rotation, scale);
  }
  void posed(Proxy& p, Vec3 position, Quat rotation, Vec3 scale) {
    p.position = position;
    p.rotation = rotation;
    p.scale = scale;
    p.asleep = false;
    p.stillSteps = 0;
  }
  // A pose reached physics: the proxy holds it, and the next step looks at it.
  void posed(std::uint32_t slot, Vec3 position, Quat rotation, Vec3 scale) {
    posed(proxies[slot], position, rotation, scale);
    movedAt[slot] = ++clock;
    touched(slot);
    stir(slot);
  }
  std::uint32_t slotOf(const Proxy& p) const { return static_cast<std::uint32_t>(&p - proxies.data()); }

  // A static collider changed: its grid is rebuilt at the next step, its pairs are found
  // again, and bodies resting on it wake up.
  void touched(std::uint32_t slot) {
    if (proxies[slot].body == BodyType::None) {
      staticsDirty = true;
      wakeSolids = true;
      pairAgain(slot);
    }
  }
  // The next step looks at this moving proxy.
  void stir(std::uint32_t slot) {
    Proxy& p = proxies[slot];
    if (p.queued) return;
    p.queued = true;
    active.push_back(slot);
  }
  void pairAgain(std::uint32_t slot) {
    Proxy& p = proxies[slot];
    stir(slot);
    if (p.rePair) return;
    p.rePair = true;
    rePairs.push_back(slot);
    if (p.body == BodyType::None) ++staticRePairs;
  }
  // A proxy leaves the world: its pairs go now, before its slot can be given to another.
  void dropPairs(std::uint32_t slot) {
    std::erase_if(pairs, [slot](const Pair& pr) { return pr.a == slot || pr.b == slot; });
    dropParked(slot);
  }
  // The parked pairs of a proxy go, with their contacts.
  void dropParked(std::uint32_t slot) {
    if (parkedSides[slot] == 0) return;
    std::erase_if(parked, [this, slot](const Pair& pr) {
      if (pr.a != slot && pr.b != slot) return false;
      --parkedSides[pr.a];
      --parkedSides[pr.b];
      return true;
    });
    listParkedContacts();
  }
  // A side that rests: static, or a dynamic body asleep.
  bool rests(const Proxy& p) const { return p.body == BodyType::None || (p.body == BodyType::Dynamic && p.asleep); }
  // Proxies came or went, or changed kind: bodies that rested on one that went wake up.
  void regrouped() { wakeSolids = true; }
  // Brings statics and moving in line with the slot's proxy as it is now, as listing them all
  // again would; many changes before a step leave that to the step.
  void relist(std::uint32_t slot) {
    if (listsDirty) return;
    if (++relisted > kManyRelists) {
      listsDirty = true;
      return;
    }
    for (std::vector<std::uint32_t>* list : {&statics, &moving}) {
      auto at = std::lower_bound(list->begin(), list->end(), slot);
      if (at != list->end() && *at == slot) list->erase(at);
    }
    const Proxy& p = proxies[slot];
    if (p.id == 0 || !p.enabled) return;
    std::vector<std::uint32_t>& list = p.body == BodyType::None ? statics : moving;
    list.insert(std::lower_bound(list.begin(), list.end(), slot), slot);
  }

  // The proxy's contacts end without reports: those of its parked pairs too, which go now
  // (its pairs are found again at the next step).
  void forgetContacts(std::uint32_t slot, ProxyId id) {
    std::erase_if(previous, [id](const Contact& c) {
      return static_cast<ProxyId>(c.key >> 32) == id || static_cast<ProxyId>(c.key) == id;
    });
    dropParked(slot);
  }
  static bool inContact(const Pair& pr) {
    const float tolerance = pr.kind == PairKind::Trigger ? kTriggerTolerance : kContactTolerance;
    return pr.wasNear && pr.distance <= tolerance;
  }
  void contactsBack(const std::vector<Pair>& list);
  void contactsAside(const std::vector<Pair>& list);

  bool dynamicAwake(const Proxy& p) const { return p.body == BodyType::Dynamic && !p.asleep; }
  bool asleepSolid(const Proxy& p) const {
    return p.id != 0 && p.enabled && p.body == BodyType::Dynamic && p.asleep && !p.trigger;
  }

  void move(Proxy& b, Vec3 d) {
    detail::translate(b.placed.shape, d);
    b.moved += d;
    movedAt[slotOf(b)] = clock;
  }

  // Pushes a dynamic body out by depth along n. A surface it can stand on lifts it
  // straight up instead, so that a body resting on an edge or a slope does not creep
  // sideways step after step.
  void push(Proxy& b, Vec3 n, float depth, bool byBody) {
    if (n.y >= kSupportCosine) {
      move(b, {0, depth / n.y, 0});
    } else {
      move(b, n * depth);
    }
    if (byBody) {
      absorbFall(b.velocity, n);
    } else {
      absorb(b.velocity, n);
    }
  }

  bool stillValid(const Pair& pr) const {
    return pr.evaluatedAt > movedAt[pr.a] && pr.evaluatedAt > movedAt[pr.b];
  }
  // Whether a candidate is close enough to be looked at this step: bounds within the pairing
  // margin of each other.
  bool isNear(const Pair& pr) const {
    const Proxy& a = proxies[pr.a];
    const Proxy& b = proxies[pr.b];
    if (pr.onStatic) return overlaps(widened(a.placed.bounds, kPairMargin), b.placed.bounds);
    return overlaps(widened(a.placed.bounds, kPairMargin / 2), widened(b.placed.bounds, kPairMargin / 2));
  }

  std::uint32_t nextStamp() {
    if (++stamp == 0) {
      for (Proxy& p : proxies) p.seen = 0;
      stamp = 1;
    }
    return stamp;
  }

  // Whether a pair's queries are worth remembering: each side is static or a dynamic body that
  // ended the last step still. Moving crowds repeat nothing and would only pay for the keeping.
  static bool steady(const Proxy& p) { return p.body == BodyType::None || (p.body == BodyType::Dynamic && p.stillSteps > 0); }
  static bool worthRemembering(const Proxy& a, const Proxy& b) { return steady(a) && steady(b); }
  PairMemory& memoryOf(Pair& pr) {
    if (pr.memory == kNoMemory) {
      pr.memory = static_cast<std::uint32_t>(memories.size());
      memories.emplace_back();
    }
    return memories[pr.memory];
  }
  void dropGoneMemories();
  void step(float dt, std::vector<ContactEvent>& out);
  void mergeSorted(const std::vector<Pair>& sorted);
  void unpark(bool all);
  void park();
  void listParkedContacts();
  void sortPairs(std::vector<Pair>& list);
  void listProxies();
  void integrate(float dt, bool everyone);
  void findPairs(bool everyone);
  void addMovingPair(std::uint32_t s, std::uint32_t t, std::vector<Pair>& to);
  void addStaticPairs(std::uint32_t s, std::vector<Pair>& to);
  void findNear();
  void wakeTouched();
  bool wakeSleepers();
  void selectPairs();
  void depenetrate();
  float holdOnGround();
  void report(std::vector<ContactEvent>& out);
  void finish();
};

// Sorts list by key. Keys are unique, so any sort gives the same order; many pairs go through
// a few counting passes over the bits that ids use, a handful through std::sort.
void PhysicsWorld::Impl::sortPairs(std::vector<Pair>& list) {
  const std::size_t n = list.size();
  if (n < kRadixSortMin) {
    std::sort(list.begin(), list.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    return;
  }
  // Ids are below nextId: the lower id above the higher one, packed into 2 * idBits bits,
  // orders as the key does.
  const int idBits = nextId == 0 ? 32 : std::bit_width(nextId);  // 0: every id was given out
  auto packed = [idBits](const Pair& p) {
    return ((p.key >> 32) << idBits) | (p.key & 0xFFFFFFFFu);
  };
  constexpr int kDigitBits = 11;
  constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
  sortScratch.resize(n);
  Pair* src = list.data();
  Pair* dst = sortScratch.data();
  std::array<std::uint32_t, kDigits> count;
  for (int shift = 0; shift < 2 * idBits; shift += kDigitBits) {
    count.fill(0);
    for (std::size_t i = 0; i < n; ++i) ++count[(packed(src[i]) >> shift) & (kDigits - 1)];
    std::uint32_t sum = 0;
    for (std::uint32_t& c : count) {
      const std::uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (std::size_t i = 0; i < n; ++i) dst[count[(packed(src[i]) >> shift) & (kDigits - 1)]++] = src[i];
    std::swap(src, dst);
  }
  if (src != list.data()) std::copy(src, src + n, list.data());
}

// Lists the enabled proxies: statics and the moving ones.
void PhysicsWorld::Impl::listProxies() {
  statics.clear();
  moving.clear();
  for (std::uint32_t s = 0; s < proxies.size(); ++s) {
    const Proxy& p = proxies[s];
    if (p.id == 0 || !p.enabled) continue;
    (p.body == BodyType::None ? statics : moving).push_back(s);
  }
  listsDirty = false;
  relisted = 0;
}

// Dynamic bodies that are awake fall; moving proxies that left their widened bounds, or whose
// pairs are due to be found again, are marked for pairing (all of them when everyone is).
// Only the proxies listed in active are looked at, unless every body wakes.
void PhysicsWorld::Impl::integrate(float dt, bool everyone) {
  awake.clear();
  repaired.clear();
  for (std::uint32_t s : marked) repairing[s] = 0;
  marked.clear();
  const Vec3 fall = gravity * dt;
  auto visit = [&](std::uint32_t s) {
    Proxy& p = proxies[s];
    if (wakeAll || (wakeSolids && !p.trigger)) {
      p.asleep = false;
      p.stillSteps = 0;
    }
    p.moved = {};
    p.stepStart = p.position;
    if (dynamicAwake(p)) {
      awake.push_back(s);
      p.velocity += fall;
      Vec3 d = p.velocity * dt;
      p.position += d;
      detail::translate(p.placed.shape, d);
      p.placed.bounds.min += d;
      p.placed.bounds.max += d;
      movedAt[s] = clock;
    }
    if (everyone || p.rePair || !inside(widened(p.placed.bounds, kPairMargin), p.fat)) {
      p.fat = widened(p.placed.bounds, kFatMargin);
      repairing[s] = 1;
      marked.push_back(s);
      repaired.push_back(s);
    }
  };
  // Solid bodies that fell asleep are woken through their list, not by a walk over every body.
  if (wakeSolids && !wakeAll && !everyone) {
    for (std::uint32_t s : sleepingSolids)
      if (asleepSolid(proxies[s])) stir(s);
    sleepingSolids.clear();
  }
  // In slot order, as the full walk takes them.
  if (wakeAll || everyone) {
    sleepingSolids.clear();
    for (std::uint32_t s : moving) visit(s);
  } else if (4 * active.size() >= moving.size()) {
    for (std::uint32_t s : moving)
      if (proxies[s].queued) visit(s);
  } else {
    // A slot listed twice, freed, turned off or static since is skipped.
    std::sort(active.begin(), active.end());
    active.truncate(static_cast<std::size_t>(std::unique(active.begin(), active.end()) - active.begin()));
    for (std::uint32_t s : active) {
      const Proxy& p = proxies[s];
      if (p.queued && p.enabled && p.body != BodyType::None) visit(s);
    }
  }
  for (std::uint32_t s : active) proxies[s].queued = false;
  active.clear();
  wakeAll = false;
  wakeSolids = false;
}

void PhysicsWorld::Impl::addMovingPair(std::uint32_t s, std::uint32_t t, std::vector<Pair>& to) {
  const Proxy& x = proxies[s];
  const Proxy& y = proxies[t];
  PairKind kind;
  if (!qualifies(x.trigger, x.body, y.trigger, y.body, kind)) return;
  if (y.id < x.id) std::swap(s, t);
  to.push_back({pairKey(x.id, y.id), s, t, kind, false});
}

void PhysicsWorld::Impl::addStaticPairs(std::uint32_t s, std::vector<Pair>& to) {
  const Proxy& x = proxies[s];
  const std::uint32_t mark = nextStamp();
  PairKind kind;
  staticGrid.query(x.fat, [&](std::uint32_t t) {
    Proxy& y = proxies[t];
    if (y.seen == mark) return;
    y.seen = mark;
    if (qualifies(x.trigger, x.body, y.trigger, BodyType::None, kind)) to.push_back({pairKey(x.id, y.id), s, t, kind, true});
  });
}

// Candidate pairs: found anew for every moving proxy on the first step (or after a change of
// many statics at once), otherwise only for the moving proxies that left their widened bounds
// or changed, and for the statics that changed.
void PhysicsWorld::Impl::findPairs(bool everyone) {
  // Statics listed for pairing again; every listed proxy loses its pairs.
  changedStatics.clear();
  for (std::uint32_t s : rePairs) {
    Proxy& p = proxies[s];
    if (!p.rePair) continue;
    p.rePair = false;
    if (!repairing[s]) {
      repairing[s] = 1;
      marked.push_back(s);
    }
    const bool live = p.id != 0 && p.enabled;
    if (live && p.body == BodyType::None) changedStatics.push_back(s);
    if (!live || p.body == BodyType::None) movingGrid.take(s);
  }
  rePairs.clear();
  staticRePairs = 0;
  if (everyone) {
    pairs.clear();
    movingGrid.clear();
    for (std::uint32_t s : moving) movingGrid.put(s, proxies[s].fat);
    for (std::uint32_t s : moving) {
      movingGrid.queryOnce(proxies[s].fat, [&](std::uint32_t t) {
        if (t > s) addMovingPair(s, t, pairs);
      });
    }
    for (std::uint32_t s : moving) addStaticPairs(s, pairs);
    sortPairs(pairs);
    return;
  }
  if (marked.empty()) return;
  for (std::uint32_t r : repaired) movingGrid.put(r, proxies[r].fat);
  // The new pairs are gathered apart, sorted, and merged with the kept ones in one pass.
  fresh.clear();
  // A pair of two repaired proxies is added once, from the one in the lower slot.
  auto pairWith = [this](std::uint32_t r, std::uint32_t t) { return t != r && !(repairing[t] && t < r); };
  if (repaired.empty()) {
  } else if (repaired.size() * moving.size() <= kBruteForceWork) {
    for (std::uint32_t r : repaired)
      for (std::uint32_t t : moving)
        if (pairWith(r, t) && overlaps(proxies[r].fat, proxies[t].fat)) addMovingPair(r, t, fresh);
  } else {
    for (std::uint32_t r : repaired) {
      movingGrid.queryOnce(proxies[r].fat, [&](std::uint32_t t) {
        if (pairWith(r, t)) addMovingPair(r, t, fresh);
      });
    }
  }
  for (std::uint32_t r : repaired) addStaticPairs(r, fresh);
  // A changed static pairs with the moving proxies that kept their pairs; the repaired ones
  // found it in the static grid.
  PairKind kind;
  for (std::uint32_t st : changedStatics) {
    const Proxy& y = proxies[st];
    for (std::uint32_t m : moving) {
      const Proxy& x = proxies[m];
      if (repairing[m] || !overlaps(x.fat, y.placed.bounds)) continue;
      if (qualifies(x.trigger, x.body, y.trigger, BodyType::None, kind)) fresh.push_back({pairKey(x.id, y.id), m, st, kind, true});
    }
  }
  sortPairs(fresh);
  // The pairs of proxies paired again drop out; the others keep their order and what they
  // remember. The new ones are merged in from the back, so only the pairs above the lowest
  // new key move.
  const std::uint8_t* const again = repairing.data();
  std::erase_if(pairs, [again](const Pair& pr) { return (again[pr.a] | again[pr.b]) != 0; });
  mergeSorted(fresh);
}

// Merges pairs sorted by key, none of them in pairs yet, into pairs.
void PhysicsWorld::Impl::mergeSorted(const std::vector<Pair>& sorted) {
  if (sorted.empty()) return;
  const std::size_t kept = pairs.size();
  if (sorted.size() > kBlockMergeMax) {
    // Many: one merge through a buffer costs less than a search and a move for each.
    pairs.insert(pairs.end(), sorted.begin(), sorted.end());
    std::inplace_merge(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(kept), pairs.end(),
                       [](const Pair& x, const Pair& y) { return x.key < y.key; });
    return;
  }
  pairs.resize(kept + sorted.size());
  Pair* const all = pairs.data();
  // From the highest new key down: the kept pairs above it move up in one block, then it
  // takes its place below them.
  std::size_t i = kept, out = pairs.size();
  for (std::size_t j = sorted.size(); j-- > 0;) {
    const std::uint64_t key = sorted[j].key;
    const Pair* above = std::upper_bound(all, all + i, key, [](std::uint64_t k, const Pair& pr) { return k < pr.key; });
    const std::size_t from = static_cast<std::size_t>(above - all);
    std::move_backward(all + from, all + i, all + out);
    out -= i - from;
    i = from;
    all[--out] = sorted[j];
  }
}

// Parked pairs with a side that was stirred since the last step (posed, changed, woken, or
// listed for pairing again) go back to pairs; all of them when every body wakes or every pair
// is found again.
void PhysicsWorld::Impl::unpark(bool all) {
  if (parked.empty()) return;
  if (!all) {
    bool any = false;
    auto mark = [&](std::uint32_t s) {
      if (s < parkedSides.size() && parkedSides[s] != 0) {
        unparking[s] = 1;
        any = true;
      }
    };
    for (std::uint32_t s : active) mark(s);
    for (std::uint32_t s : rePairs) mark(s);
    if (!any) return;
  }
  unparked.clear();
  std::erase_if(parked, [&](const Pair& pr) {
    if (!all && !(unparking[pr.a] | unparking[pr.b])) return false;
    --parkedSides[pr.a];
    --parkedSides[pr.b];
    unparked.push_back(pr);
    return true;
  });
  if (!all) {
    for (std::uint32_t s : active)
      if (s < unparking.size()) unparking[s] = 0;
    for (std::uint32_t s : rePairs)
      if (s < unparking.size()) unparking[s] = 0;
  }
  mergeSorted(unparked);
  contactsBack(unparked);
  listParkedContacts();
}

// The pairs findNear found resting leave the step's walks until stirred, if their sides still
// rest and have not moved since the pair was last looked at.
void PhysicsWorld::Impl::park() {
  if (parkHoldOff > 0) {
    --parkHoldOff;
    return;
  }
  if (++calmSteps >= holdOffSteps && holdOffSteps > 1) {
    holdOffSteps /= 2;
    calmSteps = 0;
  }
  toPark.eraseIf([this](std::uint32_t k) {
    const Pair& pr = pairs[k];
    const std::uint64_t since = std::max(movedAt[pr.a], movedAt[pr.b]);
    return !(rests(proxies[pr.a]) && rests(proxies[pr.b]) && pr.nearAt > since && (!pr.wasNear || pr.evaluatedAt > since));
  });
  if (toPark.empty()) return;
  unparked.clear();
  std::size_t next = 0, out = toPark[0];
  for (std::size_t k = toPark[0]; k < pairs.size(); ++k) {
    if (next < toPark.size() && toPark[next] == k) {
      ++next;
      const Pair& pr = pairs[k];
      ++parkedSides[pr.a];
      ++parkedSides[pr.b];
      unparked.push_back(pr);
    } else {
      pairs[out++] = pairs[k];
    }
  }
  pairs.resize(out);
  contactsAside(unparked);
  // Merged into parked, both in key order.
  const std::size_t kept = parked.size();
  parked.insert(parked.end(), unparked.begin(), unparked.end());
  std::inplace_merge(parked.begin(), parked.begin() + static_cast<std::ptrdiff_t>(kept), parked.end(),
                     [](const Pair& x, const Pair& y) { return x.key < y.key; });
  listParkedContacts();
}

void PhysicsWorld::Impl::listParkedContacts() {
  parkedStays.clear();
  for (const Pair& pr : parked)
    if (pr.kind == PairKind::Trigger && inContact(pr)) parkedStays.push_back(pr.key);
}

// Pairs back from parking (in key order) bring their contacts back to previous, in key order.
void PhysicsWorld::Impl::contactsBack(const std::vector<Pair>& list) {
  const std::size_t kept = previous.size();
  for (const Pair& pr : list)
    if (inContact(pr)) previous.push_back({pr.key, pr.kind});
  if (previous.size() == kept) return;
  std::inplace_merge(previous.begin(), previous.begin() + static_cast<std::ptrdiff_t>(kept), previous.end(),
                     [](const Contact& x, const Contact& y) { return x.key < y.key; });
}

// Pairs being parked (in key order) set their contacts aside: they are in previous, from the
// step that has just reported them.
void PhysicsWorld::Impl::contactsAside(const std::vector<Pair>& list) {
  std::size_t out = 0, i = 0;
  auto next = list.begin();
  for (; i < previous.size(); ++i) {
    const std::uint64_t key = previous[i].key;
    while (next != list.end() && (next->key < key || !inContact(*next))) ++next;
    if (next != list.end() && next->key == key) {
      ++next;
      continue;
    }
    previous[out++] = previous[i];
  }
  previous.resize(out);
}

// A sleeping body near a solid that moves this step wakes up, and so does one near a body
// that woke, so a pile wakes from where it was touched.
void PhysicsWorld::Impl::wakeTouched() {
  if (!wakeSleepers()) return;
  // A sleeper with parked pairs woke: they all come back, and this step looks at every pair.
  // Waking only adds sleepers woken, so going through again wakes the same ones in all.
  parkHoldOff = holdOffSteps;
  holdOffSteps = std::min<std::uint32_t>(2 * holdOffSteps, kMaxParkHoldOff);
  calmSteps = 0;
  unpark(true);
  findNear();
  wakeSleepers();
}

// Wakes sleepers near a moving solid, as long as any wakes; says whether one of them has
// parked pairs.
bool PhysicsWorld::Impl::wakeSleepers() {
  bool parkedWoke = false;
  // Only near pairs of two moving solids with a sleeper among them can wake one; they are
  // gathered once and gone through, in pair order, until none wakes.
  sleeperPairs.clear();
  for (std::uint32_t k : near) {
    const Pair& pr = pairs[k];
    if (pr.kind == PairKind::Solid && !pr.onStatic && (proxies[pr.a].asleep || proxies[pr.b].asleep)) sleeperPairs.push_back(k);
  }
  for (bool woke = !sleeperPairs.empty(); woke;) {
    woke = false;
    for (std::uint32_t k : sleeperPairs) {
      const Pair& pr = pairs[k];
      Proxy& a = proxies[pr.a];
      Proxy& b = proxies[pr.b];
      if (a.asleep == b.asleep) continue;
      const std::uint32_t sleeper = a.asleep ? pr.a : pr.b;
      const Proxy& other = a.asleep ? b : a;
      bool stirs = other.body == BodyType::Dynamic || movedAt[a.asleep ? pr.b : pr.a] > lastStepEnd;
      if (!stirs) continue;
      Proxy& s = proxies[sleeper];
      s.asleep = false;
      s.stillSteps = 0;
      s.moved = {};
      s.stepStart = s.position;
      awake.push_back(sleeper);
      woke = true;
      parkedWoke |= parkedSides[sleeper] != 0;
    }
  }
  return parkedWoke;
}

// This step's near pairs: the candidates whose bounds come within the pairing margin. Waking
// does not move bounds, so they hold for the whole step.
void PhysicsWorld::Impl::findNear() {
  // Bounds change only with movedAt, so a pair whose sides have not moved since it was last
  // looked at keeps its answer.
  const std::uint64_t now = clock;
  const std::uint32_t count = static_cast<std::uint32_t>(pairs.size());
  near.reserve(count);
  Pair* const all = pairs.data();
  const std::uint64_t* const moved = movedAt.data();
  std::uint32_t* out = near.data();
  toPark.clear();
  for (std::uint32_t k = 0; k < count; ++k) {
    Pair& pr = all[k];
    if (!(pr.nearAt > moved[pr.a] && pr.nearAt > moved[pr.b])) {
      pr.wasNear = isNear(pr);
      pr.nearAt = now;
    } else if (parkHoldOff == 0 && rests(proxies[pr.a]) && rests(proxies[pr.b])) {
      // Its sides have not moved since its near answer: if they still rest when this step has
      // reported it (its distance found, if near), it is parked.
      toPark.push_back(k);
    }
    *out = k;
    out += pr.wasNear;
  }
  near.truncate(static_cast<std::size_t>(out - near.data()));
}

// Of the near pairs, the solid ones that an awake body takes part in, pairs of two dynamic
// bodies first.
void PhysicsWorld::Impl::selectPairs() {
  solidPairs.clear();
  otherSolids.clear();
  for (std::uint32_t k : near) {
    const Pair& pr = pairs[k];
    if (pr.kind != PairKind::Solid) continue;
    const Proxy& a = proxies[pr.a];
    const Proxy& b = proxies[pr.b];
    if (!dynamicAwake(a) && !dynamicAwake(b)) continue;
    (a.body == BodyType::Dynamic && b.body == BodyType::Dynamic ? solidPairs : otherSolids).push_back(k);
  }
  firstOther = solidPairs.size();
  solidPairs.append(otherSolids.data(), otherSolids.size());
}

float PhysicsWorld::Impl::holdOnGround() {
  if (!ground) return 0;
  float deepest = 0;
  for (std::uint32_t s : awake) {
    Proxy& b = proxies[s];
    // Found clear of the ground, and neither it nor the ground has moved since.
    if (b.groundClearAt >= movedAt[s] && b.groundClearAt > groundMovedAt) continue;
    float below = *ground - detail::lowestY(b.shape());
    if (below <= 0) b.groundClearAt = clock;
    if (below > 0) {
      move(b, {0, below, 0});
      // A bouncy body leaves the ground straight up, its fall turned by its bounce.
      const float rebound = -b.velocity.y * b.bounce;
      if (rebound > kMinBounceSpeed) {
        b.velocity = {0, rebound, 0};
      } else {
        absorb(b.velocity, {0, 1, 0});
      }
      deepest = std::max(deepest, below);
    }
  }
  return deepest;
}

void PhysicsWorld::Impl::depenetrate() {
  // Pairs of dynamic bodies come first, so that in each pass static and kinematic solids
  // have the last word and bodies end up outside walls.
  holdOnGround();
  for (int iter = 0; iter < kSolverIterations; ++iter) {
    const std::uint64_t pass = ++clock;
    float deepest = 0;
    for (std::size_t n = iter < kBodyPairIterations ? 0 : firstOther; n < solidPairs.size(); ++n) {
      Pair& pr = pairs[solidPairs[n]];
      if (stillValid(pr)) continue;  // apart when last looked at, and nothing moved since
      Proxy& a = proxies[pr.a];
      Proxy& b = proxies[pr.b];
      // The first two passes look at most pairs; later ones are rare and not remembered, nor are
      // pairs that are not resting.
      Separation sep;
      if (iter < kBodyPairIterations && worthRemembering(a, b)) {
        Remembered& last = memoryOf(pr).passes[static_cast<std::size_t>(iter)];
        if (last.holds(a, b)) {
          sep = last.answer;
        } else {
          sep = detail::separation(a.shape(), b.shape());
          last.keep(a, b, sep);
        }
      } else {
        sep = detail::separation(a.shape(), b.shape());
      }
      pr.evaluatedAt = pass;
      pr.distance = sep.distance;
      if (sep.distance >= 0) continue;
      float depth = -sep.distance;
      deepest = std::max(deepest, depth);
      bool da = a.body == BodyType::Dynamic;
      bool db = b.body == BodyType::Dynamic;
      if (da && db) {
        push(a, -sep.normal, 0.5f * depth, true);
        push(b, sep.normal, 0.5f * depth, true);
      } else if (da) {
        push(a, -sep.normal, depth, false);
      } else {
        push(b, sep.normal, depth, false);
      }
    }
    if (deepest == 0) break;
    deepest = std::max(deepest, holdOnGround());
    if (deepest < kSettledDepth) break;
  }
}

void PhysicsWorld::Impl::report(std::vector<ContactEvent>& out) {
  // Pairs are in key order, so this step's contacts come sorted. Room for every near pair is
  // made first, so that each contact is a plain store. Parked pairs' contacts stand aside.
  const std::uint64_t evaluated = ++clock;
  current.resize(near.size());
  Contact* at = current.data();
  for (std::uint32_t k : near) {
    Pair& pr = pairs[k];
    if (!stillValid(pr)) {
      const Proxy& a = proxies[pr.a];
      const Proxy& b = proxies[pr.b];
      if (worthRemembering(a, b)) {
        Remembered& last = memoryOf(pr).reported;
        if (!last.holds(a, b)) last.keep(a, b, {detail::distanceBetween(a.shape(), b.shape()), {}});
        pr.distance = last.answer.distance;
      } else {
        pr.distance = detail::distanceBetween(a.shape(), b.shape());
      }
      pr.evaluatedAt = evaluated;
    }
    float tolerance = pr.kind == PairKind::Trigger ? kTriggerTolerance : kContactTolerance;
    if (pr.distance <= tolerance) *at++ = {pr.key, pr.kind};
  }
  current.resize(static_cast<std::size_t>(at - current.data()));

  // The parked trigger pairs in contact stay, each in its place by key among the others.
  const std::uint64_t* stay = parkedStays.data();
  const std::uint64_t* const stayEnd = stay + parkedStays.size();
  auto emitOne = [&out](ContactKind kind, std::uint64_t key) {
    out.push_back({kind, static_cast<ProxyId>(key >> 32), static_cast<ProxyId>(key)});
  };
  auto emit = [&](ContactKind kind, std::uint64_t key) {
    for (; stay != stayEnd && *stay < key; ++stay) emitOne(ContactKind::TriggerStay, *stay);
    emitOne(kind, key);
  };
  auto begin = [&](const Contact& c) {
    emit(c.kind == PairKind::Trigger ? ContactKind::TriggerBegin : ContactKind::CollisionBegin, c.key);
  };
  auto end = [&](const Contact& c) {
    if (c.kind == PairKind::Trigger) emit(ContactKind::TriggerEnd, c.key);
  };
  // Both lists are in key order: a contact only in the last step's list ends, one only in this
  // step's begins, one in both stays (or, if it changed kind, ends and begins anew).
  const Contact* was = previous.data();
  const Contact* const wasEnd = was + previous.size();
  const Contact* now = current.data();
  const Contact* const nowEnd = now + current.size();
  while (was != wasEnd && now != nowEnd) {
    if (was->key == now->key) {
      if (was->kind != now->kind) {
        end(*was);
        begin(*now);
      } else if (now->kind == PairKind::Trigger) {
        emit(ContactKind::TriggerStay, now->key);
      }
      ++was;
      ++now;
    } else if (was->key < now->key) {
      end(*was++);
    } else {
      begin(*now++);
    }
  }
  for (; was != wasEnd; ++was) end(*was);
  for (; now != nowEnd; ++now) begin(*now);
  for (; stay != stayEnd; ++stay) emitOne(ContactKind::TriggerStay, *stay);
  std::swap(previous, current);
}

// Bodies' positions and bounds follow their pushes; bodies that have stood still for a
// while go to sleep.
void PhysicsWorld::Impl::finish() {
  movedBodies.clear();
  for (std::uint32_t s : awake) {
    Proxy& p = proxies[s];
    p.position += p.moved;
    p.placed.bounds.min += p.moved;
    p.placed.bounds.max += p.moved;
    const Vec3 drift = p.position - p.stepStart;
    if (p.velocity == Vec3{} && dot(drift, drift) <= kSleepDrift * kSleepDrift) {
      if (++p.stillSteps >= kStepsToSleep) p.asleep = true;
    } else {
      p.stillSteps = 0;
    }
    if (!p.asleep) {
      stir(s);
    } else if (!p.trigger) {
      sleepingSolids.push_back(s);
    }
    if (!(p.position == p.stepStart)) movedBodies.push_back(p.id);
  }
  // Bodies that fall asleep, wake on a touch and fall asleep again are listed again: the list
  // keeps only those still asleep once it outgrows the bodies.
  if (sleepingSolids.size() > 2 * moving.size() + 64) {
    sleepingSolids.eraseIf([this](std::uint32_t s) { return !asleepSolid(proxies[s]); });
    std::sort(sleepingSolids.begin(), sleepingSolids.end());
    sleepingSolids.truncate(
        static_cast<std::size_t>(std::unique(sleepingSolids.begin(), sleepingSolids.end()) - sleepingSolids.begin()));
  }
  lastStepEnd = clock;
}

// Entries of pairs that went are left behind; once they outnumber the live ones, the live ones
// move to a new list in pair order.
void PhysicsWorld::Impl::dropGoneMemories() {
  if (memories.size() <= 2 * (pairs.size() + parked.size()) + 256) return;
  std::vector<PairMemory> kept;
  kept.reserve(pairs.size() + parked.size());
  for (std::vector<Pair>* list : {&pairs, &parked}) {
    for (Pair& pr : *list) {
      if (pr.memory == kNoMemory) continue;
      kept.push_back(memories[pr.memory]);
      pr.memory = static_cast<std::uint32_t>(kept.size() - 1);
    }
  }
  memories.swap(kept);
}

void PhysicsWorld::Impl::step(float dt, std::vector<ContactEvent>& out) {
  if (!finite(dt) || dt < 0) fail("step", "dt must be finite and >= 0, got " + describe(dt));
  // Resting bodies were found at rest with another step length.
  if (dt != lastDt) wakeAll = true;
  lastDt = dt;
  // Many statics changed at once (a building grows into view): every pair is found again
  // rather than each of them against every moving proxy.
  const bool everyone = firstStep || staticRePairs > kManyStatics;
  firstStep = false;
  if (listsDirty) listProxies();
  relisted = 0;
  if (staticsDirty) {
    staticGrid.build(statics, [this](std::uint32_t s) { return proxies[s].placed.bounds; });
    staticsDirty = false;
  }
  // Solid sleepers wake on wakeSolids within the step's first walk.
  unpark(everyone || wakeAll || wakeSolids);
  ++clock;
  integrate(dt, everyone);
  findPairs(everyone);
  findNear();
  wakeTouched();
  selectPairs();
  depenetrate();
  report(out);
  finish();
  park();
  dropGoneMemories();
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
  w.place(p, desc, {}, Quat{}, Vec3::one(), "add");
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
  if (w.repairing.size() < w.proxies.size()) w.repairing.resize(w.proxies.size(), 0);
  if (w.movedAt.size() < w.proxies.size()) w.movedAt.resize(w.proxies.size(), 0);
  if (w.parkedSides.size() < w.proxies.size()) {
    w.parkedSides.resize(w.proxies.size(), 0);
    w.unparking.resize(w.proxies.size(), 0);
  }
  w.movedAt[slot] = ++w.clock;
  ++w.nextId;
  w.touched(slot);
  w.pairAgain(slot);
  w.relist(slot);
  return p.id;
}

void PhysicsWorld::remove(ProxyId id) {
  Impl& w = *impl_;
  std::uint32_t slot = w.slotOf(id, "remove");
  w.touched(slot);
  w.regrouped();
  w.dropPairs(slot);
  w.movingGrid.take(slot);
  w.forgetContacts(slot, id);
  w.proxies[slot] = Impl::Proxy{};
  w.movedAt[slot] = 0;
  w.freeSlots.push_back(slot);
  w.slotById.erase(id);
  w.relist(slot);
}

bool PhysicsWorld::contains(ProxyId id) const { return id != 0 && impl_->slotById.find(id) != IdMap::kMissing; }

std::size_t PhysicsWorld::size() const { return impl_->slotById.size(); }

void PhysicsWorld::setDesc(ProxyId id, const ColliderDesc& desc) {
  checkDesc(desc, "setDesc");
  const std::uint32_t slot = impl_->slotOf(id, "setDesc");
  Impl::Proxy& p = impl_->proxies[slot];
  impl_->place(p, desc, p.position, p.rotation, p.scale, "setDesc");
  impl_->movedAt[slot] = ++impl_->clock;
  impl_->touched(slot);
  // Its pairs may change kind (trigger or solid).
  impl_->pairAgain(slot);
}

const ColliderDesc& PhysicsWorld::desc(ProxyId id) const { return impl_->get(id, "desc").desc; }

void PhysicsWorld::setEnabled(ProxyId id, bool on) {
  const std::uint32_t slot = impl_->slotOf(id, "setEnabled");
  Impl::Proxy& p = impl_->proxies[slot];
  if (p.enabled == on) return;
  p.enabled = on;
  impl_->movedAt[slot] = ++impl_->clock;
  impl_->touched(slot);
  impl_->regrouped();
  impl_->relist(slot);
  impl_->pairAgain(slot);
  if (!on) {
    p.velocity = {};
    impl_->forgetContacts(slot, id);
  }
}

bool PhysicsWorld::enabled(ProxyId id) const { return impl_->get(id, "enabled").enabled; }

void PhysicsWorld::setBodyType(ProxyId id, BodyType body) {
  checkBody(body, "setBodyType");
  const std::uint32_t slot = impl_->slotOf(id, "setBodyType");
  Impl::Proxy& p = impl_->proxies[slot];
  if (p.body == body) return;
  impl_->touched(slot);
  p.body = body;
  p.velocity = {};
  p.asleep = false;
  impl_->movedAt[slot] = ++impl_->clock;
  impl_->touched(slot);
  impl_->regrouped();
  impl_->relist(slot);
  impl_->pairAgain(slot);
}

BodyType PhysicsWorld::bodyType(ProxyId id) const { return impl_->get(id, "bodyType").body; }

// Taken by reference: the values come straight from where the caller keeps them, rather than
// packed into registers for the call and spilled again.
void PhysicsWorld::setPose(ProxyId id, const Vec3& position, const Quat& rotation, const Vec3& scale) {
  const std::uint32_t slot = impl_->slotOf(id, "setPose");
  Impl::Proxy& p = impl_->proxies[slot];
  if (!sameRotation(p.rotation, rotation) || !(p.scale == scale)) {
    impl_->turnTo(slot, position, rotation, scale);
    return;
  }
  // The rotation and scale equal the ones held, which passed the checks of turnTo: only the
  // position is left to check. Owners push every pose before every step; an unchanged one
  // costs nothing.
  if (!finite(position)) failValue("setPose", "position must be finite, got ", position);
  if (p.position == position) return;
  impl_->moveTo(p, position);
  impl_->posed(slot, position, rotation, scale);
}

Vec3 PhysicsWorld::position(ProxyId id) const { return impl_->get(id, "position").position; }

Vec3 PhysicsWorld::velocity(ProxyId id) const { return impl_->get(id, "velocity").velocity; }

void PhysicsWorld::setVelocity(ProxyId id, Vec3 v) {
  Impl::Proxy& p = impl_->get(id, "setVelocity");
  if (!finite(v)) fail("setVelocity", "velocity must be finite, got " + describe(v));
  if (p.body != BodyType::Dynamic) return;
  p.velocity = v;
  p.asleep = false;
  p.stillSteps = 0;
  impl_->stir(impl_->slotOf(id, "setVelocity"));
}

void PhysicsWorld::setBounce(ProxyId id, float bounce) {
  Impl::Proxy& p = impl_->get(id, "setBounce");
  if (!finite(bounce) || bounce < 0 || bounce > 1)
    fail("setBounce", "bounce must be between 0 and 1, got " + describe(bounce));
  p.bounce = bounce;
}

float PhysicsWorld::bounce(ProxyId id) const { return impl_->get(id, "bounce").bounce; }

void PhysicsWorld::setGroundHeight(std::optional<float> y) {
  if (y && !finite(*y)) fail("setGroundHeight", "height must be finite, got " + describe(*y));
  if (y != impl_->ground) {
    impl_->wakeAll = true;
    impl_->groundMovedAt = ++impl_->clock;
  }
  impl_->ground = y;
}

std::optional<float> PhysicsWorld::groundHeight() const { return impl_->ground; }

void PhysicsWorld::setGravity(Vec3 g) {
  if (!finite(g)) fail("setGravity", "gravity must be finite, got " + describe(g));
  if (!(g == impl_->gravity)) impl_->wakeAll = true;
  impl_->gravity = g;
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::step(float dt, std::vector<ContactEvent>& out) { impl_->step(dt, out); }

std::span<const ProxyId> PhysicsWorld::movedBodies() const { return {impl_->movedBodies.data(), impl_->movedBodies.size()}; }

bool PhysicsWorld::asleep(ProxyId id) const { return impl_->get(id, "asleep").asleep; }

}  // namespace engine::physics
