#include "engine/nav_components.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/physics_components.h"
#include "engine/world.h"

namespace engine {

void NavRegion::describe(ClassBuilder<NavRegion>& c) {
  c.field("size", &NavRegion::size).within(0, 1e6).field("area", &NavRegion::area).within(0, 31);
}
CAPER_REGISTER_COMPONENT(NavRegion)

void NavObstacle::describe(ClassBuilder<NavObstacle>& c) {
  c.field("size", &NavObstacle::size).within(0, 1e6).field("carve", &NavObstacle::carve);
}
CAPER_REGISTER_COMPONENT(NavObstacle)

void NavAgent::describe(ClassBuilder<NavAgent>& c) {
  // Speeds from standing still to far beyond any walker; a negative one would stop the mover.
  c.field("speed", &NavAgent::speed).within(0, 1e4)
      .field("acceleration", &NavAgent::acceleration).within(0, 1e6)
      .field("angularSpeed", &NavAgent::angularSpeed).within(0, 1e6)
      .field("stoppingDistance", &NavAgent::stoppingDistance).within(0, 1e6)
      .field("avoidance", &NavAgent::avoidance)
      .field("radius", &NavAgent::radius).within(0, 100);
}
CAPER_REGISTER_COMPONENT(NavAgent)

void NavKeepClear::describe(ClassBuilder<NavKeepClear>& c) { c.field("radius", &NavKeepClear::radius).within(0, 100); }
CAPER_REGISTER_COMPONENT(NavKeepClear)

void NavKeepClear::wake() { world().navigation().addKeepClear(*this); }
void NavKeepClear::onDestroy() { world().navigation().removeKeepClear(*this); }

namespace {
// The footprint of a box-like thing of the given x-z size centred on the object.
nav::Footprint footprintOf(const GameObject& o, Vec2 size, Vec3 center = {}) {
  Vec3 s = o.lossyScale();
  Vec3 c = o.transformPoint(center);
  nav::Footprint f;
  f.x = c.x;
  f.z = c.z;
  f.hx = std::fabs(size.x * s.x) * 0.5f;
  f.hz = std::fabs(size.y * s.z) * 0.5f;
  f.yawDegrees = o.eulerAngles().y;
  return f;
}
}  // namespace

void NavRegion::wake() { world().navigation().regionWoke(*this); }
void NavRegion::onDestroy() { world().navigation().regionsChanged(); }

nav::WalkableRegion NavRegion::region() const {
  nav::WalkableRegion r;
  r.area = footprintOf(object(), size);
  r.y = object().position().y;
  r.areaIndex = area;
  return r;
}

nav::Footprint NavObstacle::footprint() const {
  if (size.x > 0 && size.y > 0) return footprintOf(object(), size);
  if (Collider* c = object().getComponent<Collider>()) return footprintOf(object(), {c->size.x, c->size.z}, c->center);
  return footprintOf(object(), {1, 1});
}

void NavObstacle::wake() {
  if (!carve) world().navigation().regionWoke(*this);
}
void NavObstacle::onEnable() {
  if (carve) world().navigation().addCarver(*this);
}
void NavObstacle::onDisable() {
  if (carve) world().navigation().removeCarver(*this);
}
void NavObstacle::onDestroy() {
  if (carve)
    world().navigation().removeCarver(*this);
  else
    world().navigation().regionsChanged();
}

void NavAgent::wake() { world().navigation().addAgent(*this); }
void NavAgent::onDestroy() { world().navigation().removeAgent(*this); }

void NavAgent::onEnable() {
  // Turned on again, the agent goes on toward its destination from where it now stands.
  if (hadDestination_ && mover_.hasPath()) setDestination(lastDestination_);
}

bool NavAgent::setDestination(Vec3 target) {
  hadDestination_ = true;
  lastDestination_ = target;
  return mover_.setDestination(world().navigation().grid(), object().position(), target);
}

namespace {
// Bit for bit (+0 and -0 differ), as the cached results depend on every bit.
std::uint32_t bitsOf(float v) {
  std::uint32_t out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}
bool sameBits(Quat a, Quat b) {
  return bitsOf(a.w) == bitsOf(b.w) && bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) &&
         bitsOf(a.z) == bitsOf(b.z);
}
}  // namespace

float NavAgent::headingOf(Quat rotation) {
  if (!headingKnown_ || !sameBits(rotation, headingFrom_)) {
    headingKnown_ = true;
    headingFrom_ = rotation;
    headingRead_ = rotation.yawDegrees();
  }
  return headingRead_;
}

const NavAgent::Turn& NavAgent::rotationFor(float heading) {
  if (!rotationKnown_ || bitsOf(heading) != bitsOf(headingTo_)) {
    rotationKnown_ = true;
    headingTo_ = heading;
    rotationTo_.rotation = Quat::euler(Vec3{0, heading, 0});
    rotationTo_.normalized = rotationTo_.rotation.normalized();
  }
  return rotationTo_;
}

NavigationBridge::NavigationBridge(World& world) : world_(world), grid_(std::make_unique<nav::NavGrid>()) {}
NavigationBridge::~NavigationBridge() = default;

const nav::NavGrid& NavigationBridge::grid() {
  if (!dirty_) return *grid_;
  dirty_ = false;
  std::vector<nav::WalkableRegion> regions;
  std::vector<nav::Footprint> obstacles;
  builtFrom_.clear();
  for (NavRegion* r : world_.findComponents<NavRegion>()) {
    regions.push_back(r->region());
    builtFrom_.push_back(r);
  }
  for (NavObstacle* o : world_.findComponents<NavObstacle>())
    if (!o->carve && o->object().activeInHierarchy()) {
      obstacles.push_back(o->footprint());
      builtFrom_.push_back(o);
    }
  std::sort(builtFrom_.begin(), builtFrom_.end());
  grid_ = std::make_unique<nav::NavGrid>();
  grid_->build(regions, obstacles, cellSize, agentRadius);
  for (NavObstacle* o : carvers_) o->carver_ = grid_->addCarver(o->footprint());
  return *grid_;
}

void NavigationBridge::regionWoke(const Component& c) {
  if (!std::binary_search(builtFrom_.begin(), builtFrom_.end(), &c)) dirty_ = true;
}

bool NavigationBridge::samplePosition(Vec3 p, float maxDistance, int areaMask, Vec3& out) {
  return grid().samplePosition(p, maxDistance, areaMask, out);
}

bool NavigationBridge::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& path) {
  return grid().findPath(from, to, path);
}

void NavigationBridge::addCarver(NavObstacle& o) {
  if (std::find(carvers_.begin(), carvers_.end(), &o) != carvers_.end()) return;
  carvers_.push_back(&o);
  if (!dirty_) o.carver_ = grid_->addCarver(o.footprint());
}

void NavigationBridge::removeCarver(NavObstacle& o) {
  auto it = std::find(carvers_.begin(), carvers_.end(), &o);
  if (it == carvers_.end()) return;
  carvers_.erase(it);
  if (o.carver_ && !dirty_) grid_->removeCarver(*o.carver_);
  o.carver_.reset();
}

void NavigationBridge::addAgent(NavAgent& a) {
  if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) agents_.push_back(&a);
}

void NavigationBridge::removeAgent(NavAgent& a) { agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end()); }

void NavigationBridge::addKeepClear(NavKeepClear& k) {
  if (std::find(keepClear_.begin(), keepClear_.end(), &k) == keepClear_.end()) keepClear_.push_back(&k);
}

void NavigationBridge::removeKeepClear(NavKeepClear& k) {
  keepClear_.erase(std::remove(keepClear_.begin(), keepClear_.end(), &k), keepClear_.end());
}

namespace {
// The world position of an object: an object without a parent holds it as its local position,
// read without asking for the world pose.
Vec3 worldPositionOf(const GameObject& o) { return o.parentObject() ? o.position() : o.localPosition(); }
}  // namespace

void NavigationBridge::keepAgentsApart(const nav::NavGrid& g) {
  // Agents that avoid, in the order they joined; one that is turned off (a held victim) still
  // takes up room but is not pushed. Then the bodies to keep clear of. Written in place: the
  // lists are as long as last frame's, or nearly.
  bodies_.resize(agents_.size() + keepClear_.size());
  bodyAgents_.resize(agents_.size());
  nav::AvoidanceBody* body = bodies_.data();
  std::size_t count = 0;
  for (NavAgent* a : agents_) {
    if (!a->avoidance) continue;
    const GameObject& o = a->object();
    if (!o.activeInHierarchy()) continue;
    bodyAgents_[count] = a;
    body[count++] = {worldPositionOf(o), a->radius, a->enabled(), a->velocity()};
  }
  if (count == 0) return;
  const std::size_t agentCount = count;
  for (NavKeepClear* k : keepClear_)
    if (k->isActiveAndEnabled()) body[count++] = {worldPositionOf(k->object()), k->radius, false, {}};
  bodies_.resize(count);
  avoidance_.solve(bodies_, pushes_);
  for (std::size_t i : avoidance_.pushedBodies()) {
    if (i >= agentCount) break;
    GameObject& o = bodyAgents_[i]->object();
    Vec3 p = worldPositionOf(o) + pushes_[i];
    // Never pushed off the walkable ground.
    if (!g.walkableHeight(p, p.y)) continue;
    if (o.parentObject())
      o.setPosition(p);
    else
      o.setLocalPosition(p);
  }
}

void NavigationBridge::moveAgents(float dt) {
  if (agents_.empty()) return;
  const nav::NavGrid& g = grid();
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    NavAgent* a = agents_[i];
    if (!a->isActiveAndEnabled() || !a->mover_.hasPath()) continue;
    GameObject& o = a->object();
    // An object without a parent holds its world pose as its local one: read and written there,
    // without asking for the world pose.
    const bool root = o.parentObject() == nullptr;
    Vec3 pos = root ? o.localPosition() : o.position();
    const Quat was = root ? o.localRotation() : o.rotation();
    float heading = a->headingOf(was);
    nav::AgentSettings s{a->speed, a->acceleration, a->angularSpeed, a->stoppingDistance};
    a->mover_.advance(g, dt, s, pos, heading);
    // An object without a parent holds its rotation normalised: when that gives the bits it
    // holds already, writing it changes nothing (under a parent it is stored relative to the
    // parent, so it is written anyway).
    const NavAgent::Turn& turned = a->rotationFor(heading);
    if (root) {
      o.setLocalPosition(pos);
      if (!sameBits(turned.normalized, was)) o.setLocalRotation(turned.rotation);
    } else {
      o.setPosition(pos);
      o.setRotation(turned.rotation);
    }
  }
  keepAgentsApart(g);
}

}  // namespace engine
