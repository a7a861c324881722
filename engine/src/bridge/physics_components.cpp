#include "engine/physics_components.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/nav_components.h"
#include "engine/world.h"

namespace engine {

void Collider::describe(ClassBuilder<Collider>& c) {
  c.field("shape", &Collider::shape)
      .field("center", &Collider::center).within(-1e6, 1e6)
      .field("size", &Collider::size).within(0, 1e6)
      .field("radius", &Collider::radius).within(0, 1e6)
      .field("height", &Collider::height).within(0, 1e6)
      .field("isTrigger", &Collider::isTrigger);
}
CAPER_REGISTER_COMPONENT(Collider)

void Rigidbody::describe(ClassBuilder<Rigidbody>& c) {
  c.field("isKinematic", &Rigidbody::isKinematic)
      .field("launchSpeed", &Rigidbody::launchSpeed)
      .field("bounce", &Rigidbody::bounce);
}
CAPER_REGISTER_COMPONENT(Rigidbody)

physics::ColliderDesc Collider::desc() const {
  physics::ColliderDesc d;
  d.shape = shape == "sphere" ? physics::Shape::Sphere : shape == "capsule" ? physics::Shape::Capsule : physics::Shape::Box;
  d.center = center;
  d.size = size;
  d.radius = radius;
  d.height = height;
  d.isTrigger = isTrigger;
  return d;
}

bool Collider::live() const { return enabled() && object().activeInHierarchy(); }

void Collider::wake() { world().physics().add(*this); }
void Collider::onEnable() { world().physics().sync(*this); }
void Collider::onDisable() { world().physics().sync(*this); }
void Collider::onDestroy() { world().physics().remove(*this); }
void Collider::refresh() {
  if (proxy_) world().physics().refreshed(*this);
}

void Rigidbody::setKinematic(bool kinematic) {
  isKinematic = kinematic;
  world().physics().syncBody(object());
}

PhysicsBridge::PhysicsBridge() : physics_(std::make_unique<physics::PhysicsWorld>()) {}
PhysicsBridge::~PhysicsBridge() = default;

namespace {
// A collider without a body on an object that a navigation agent walks about is moved every
// frame, so physics treats it as kinematic rather than as part of the static scenery.
physics::BodyType bodyOf(const GameObject& o) {
  if (Rigidbody* rb = o.getComponent<Rigidbody>()) return rb->bodyType();
  return o.getComponent<NavAgent>() ? physics::BodyType::Kinematic : physics::BodyType::None;
}
}  // namespace

void PhysicsBridge::add(Collider& c) {
  if (c.proxy_) return;
  c.proxyBody_ = bodyOf(c.object());
  physics::ProxyId id = physics_->add(c.desc(), c.proxyBody_);
  GameObject& o = c.object();
  // A pose physics refuses (not finite) leaves no half-made proxy behind to trip over later.
  try {
    physics_->setPose(id, o.position(), o.rotation(), o.lossyScale());
  } catch (...) {
    physics_->remove(id);
    throw;
  }
  c.proxy_ = id;
  byProxy_.insert(id, &c);
  c.proxyOn_ = c.live();
  if (c.proxyOn_) listPosed(c);
  physics_->setEnabled(id, c.proxyOn_);
  if (Rigidbody* rb = o.getComponent<Rigidbody>()) {
    physics_->setBounce(id, std::isfinite(rb->bounce) ? std::clamp(rb->bounce, 0.0f, 1.0f) : 0.0f);
    if (c.proxyBody_ == physics::BodyType::Dynamic && std::isfinite(rb->launchSpeed) && rb->launchSpeed > 0)
      physics_->setVelocity(id, nextLaunch(rb->launchSpeed));
  }
}

Vec3 PhysicsBridge::nextLaunch(float speed) {
  // Each launch turns by the golden angle (about 137.5 degrees) from the last, so any run of
  // launches spreads around the circle; the share of the speed cycles through seven steps.
  // Plain products and a square root give the same bits on every host.
  constexpr float kCos = -0.7373688f, kSin = 0.6754903f;
  Vec3 d = launchDirection_;
  d = {d.x * kCos - d.z * kSin, 0, d.x * kSin + d.z * kCos};
  d = d / std::sqrt(d.x * d.x + d.z * d.z);
  launchDirection_ = d;
  const float share = std::sqrt(static_cast<float>(launches_ % 7 + 1) / 7.0f);
  ++launches_;
  return d * (speed * share);
}

void PhysicsBridge::setMoved(std::uint32_t i, bool on) {
  const std::uint64_t bit = std::uint64_t{1} << (i & 63);
  if (on)
    movedSince_[i >> 6] |= bit;
  else
    movedSince_[i >> 6] &= ~bit;
}

namespace {
// A capsule stands along its object's vertical axis and a sphere is round: centred on that
// axis, a turn about it leaves either shape exactly where it was.
bool turnsFreely(const Collider& c) {
  return (c.shape == "capsule" || c.shape == "sphere") && c.center.x == 0 && c.center.z == 0;
}
// A rotation about the vertical axis alone.
bool upright(Quat q) { return q.x == 0 && q.z == 0; }

bool sameRotation(Quat a, Quat b) { return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

// Physics passes over a pose equal to the one it holds, and that choice moves bodies (a pose
// wakes a resting one). So the rotation held may stand in for the object's own only where
// physics then chooses as it would have with the object's own rotation held all along.
Quat PhysicsBridge::rotationToSend(Posed& e, Vec3 position, Quat rotation, Vec3 scale) const {
  if (!e.turnsFreely || !upright(rotation) || !upright(e.heldRotation)) return rotation;
  // Not turned since: the same pose as before, or a move all the same.
  if (sameRotation(rotation, e.ownRotation)) return e.heldRotation;
  // Turned and moved: a move either way.
  if (!(scale == e.heldScale) || !(position == e.heldPosition)) return e.heldRotation;
  // Turned on the spot: physics must see a new pose. The same turn with every sign flipped
  // places the shape alike where the held rotation would read as no change.
  return sameRotation(rotation, e.heldRotation) ? Quat{-rotation.w, -rotation.x, -rotation.y, -rotation.z} : rotation;
}

void PhysicsBridge::sent(Posed& e, Vec3 position, Quat sentRotation, Quat ownRotation, Vec3 scale) {
  e.heldPosition = position;
  e.heldRotation = sentRotation;
  e.ownRotation = ownRotation;
  e.heldScale = scale;
}

void PhysicsBridge::refreshed(Collider& c) {
  physics_->setDesc(*c.proxy_, c.desc());
  if (c.posedAt_ == Collider::kNotPosed) return;
  Posed& e = posed_[c.posedAt_];
  e.turnsFreely = turnsFreely(c);
  // Placed with the rotation physics holds, which may be a turn behind the object's.
  if (e.turnsFreely || sameRotation(e.heldRotation, e.ownRotation)) return;
  physics_->setPose(*c.proxy_, physics_->position(*c.proxy_), e.ownRotation, e.heldScale);
  e.heldRotation = e.ownRotation;
}

void PhysicsBridge::listPosed(Collider& c) {
  if (c.posedAt_ != Collider::kNotPosed) return;
  GameObject& o = c.object();
  const auto i = static_cast<std::uint32_t>(posed_.size());
  c.posedAt_ = i;
  // The caller has just sent the object's own pose.
  posed_.push_back({&o, &c, o.physicsEntry_, o.rotation(), o.rotation(), o.lossyScale(), o.position(), turnsFreely(c)});
  o.physicsEntry_ = i;
  if (movedSince_.size() * 64 < posed_.size()) movedSince_.push_back(0);
  // Reading the pose version lets a move of a parent reach this object's setters' hook.
  (void)o.poseVersion();
}

void PhysicsBridge::relink(std::uint32_t i, std::uint32_t at) {
  GameObject& o = *posed_[i].object;
  const std::uint32_t next = at == GameObject::kNoPhysicsEntry ? posed_[i].nextOfObject : at;
  if (o.physicsEntry_ == i) {
    o.physicsEntry_ = next;
    return;
  }
  std::uint32_t j = o.physicsEntry_;
  while (posed_[j].nextOfObject != i) j = posed_[j].nextOfObject;
  posed_[j].nextOfObject = next;
}

void PhysicsBridge::unlistPosed(Collider& c) {
  if (c.posedAt_ == Collider::kNotPosed) return;
  const std::uint32_t i = c.posedAt_;
  const auto last = static_cast<std::uint32_t>(posed_.size() - 1);
  relink(i, GameObject::kNoPhysicsEntry);
  // The last entry takes the place of the one that goes, with its moved bit.
  if (i != last) {
    relink(last, i);
    const bool lastMoved = (movedSince_[last >> 6] >> (last & 63)) & 1;
    posed_[i] = posed_[last];
    posed_[i].collider->posedAt_ = i;
    setMoved(i, lastMoved);
  }
  setMoved(last, false);
  posed_.pop_back();
  if (movedSince_.size() * 64 >= posed_.size() + 64) movedSince_.pop_back();
  c.posedAt_ = Collider::kNotPosed;
}

void PhysicsBridge::remove(Collider& c) {
  if (!c.proxy_) return;
  physics_->remove(*c.proxy_);
  byProxy_.erase(*c.proxy_);
  ++removals_;
  unlistPosed(c);
  c.proxy_.reset();
}

void PhysicsBridge::sync(Collider& c) {
  if (!c.proxy_) return;
  bool on = c.live();
  if (c.proxyOn_ != on) {
    if (on) {
      GameObject& o = c.object();
      physics_->setPose(*c.proxy_, o.position(), o.rotation(), o.lossyScale());
      listPosed(c);
    } else {
      unlistPosed(c);
    }
    physics_->setEnabled(*c.proxy_, on);
    c.proxyOn_ = on;
  }
}

void PhysicsBridge::syncBody(GameObject& object) {
  physics::BodyType body = bodyOf(object);
  for (Collider* c : object.getComponents<Collider>())
    if (c->proxy_ && c->proxyBody_ != body) {
      physics_->setBodyType(*c->proxy_, body);
      c->proxyBody_ = body;
    }
}

void PhysicsBridge::syncHierarchy(GameObject& root) {
  for (Collider* c : root.getComponents<Collider>()) sync(*c);
  for (ObjectRef child : root.children())
    if (GameObject* o = child.get()) syncHierarchy(*o);
}

void PhysicsBridge::setGroundHeight(std::optional<float> y) { physics_->setGroundHeight(y); }

std::uint8_t PhysicsBridge::contactBit(physics::ContactKind kind) {
  switch (kind) {
    case physics::ContactKind::TriggerBegin:
      return Component::kContactBegin;
    case physics::ContactKind::TriggerStay:
      return Component::kContactStay;
    case physics::ContactKind::TriggerEnd:
      return Component::kContactEnd;
    case physics::ContactKind::CollisionBegin:
      break;
  }
  return Component::kCollide;
}

bool Collider::mayTake(std::uint8_t kind) const {
  return wantsCounted_ != object().components().size() || (wants_ & kind) != 0;
}

template <class StillInContact>
void PhysicsBridge::deliver(const physics::ContactEvent& e, std::uint8_t kind, Collider& self, Collider& other,
                            const StillInContact& stillInContact) {
  GameObject& o = self.object();
  // What the components take once this report has been through them all.
  std::uint8_t wants = 0;
  for (std::size_t i = 0; i < o.components().size(); ++i) {
    Component& comp = *o.components()[i];
    if (comp.contacts_ & kind) {
      if (!stillInContact()) return;
      switch (e.kind) {
        case physics::ContactKind::TriggerBegin:
          comp.contactBegin(other);
          break;
        case physics::ContactKind::TriggerStay:
          comp.contactStay(other);
          break;
        case physics::ContactKind::TriggerEnd:
          comp.contactEnd(other);
          break;
        case physics::ContactKind::CollisionBegin:
          comp.collide(Collision{&other, &other.object()});
          break;
      }
    }
    wants |= comp.contacts_;
  }
  self.wants_ = wants;
  self.wantsCounted_ = static_cast<std::uint32_t>(o.components().size());
}

void PhysicsBridge::step(float dt) {
  // Poses in, for objects that moved since, in the order of posed_: the scene is the truth
  // for everything but the motion physics itself makes.
  for (std::size_t w = 0; w < movedSince_.size(); ++w) {
    while (movedSince_[w] != 0) {
      const auto i = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(movedSince_[w])));
      movedSince_[w] &= movedSince_[w] - 1;
      Posed& e = posed_[i];
      // Reading the pose also lets the next move of a parent reach this object.
      const GameObject::WorldPose& pose = e.object->worldPose();
      const Quat rotation = rotationToSend(e, pose.position, pose.rotation, pose.scale);
      physics_->setPose(*e.collider->proxy_, pose.position, rotation, pose.scale);
      sent(e, pose.position, rotation, pose.rotation, pose.scale);
    }
  }
  events_.clear();
  physics_->step(dt, events_);
  // Dynamic bodies' positions out, for the ones the step moved.
  for (physics::ProxyId id : physics_->movedBodies()) {
    Collider* c = byProxy_.find(id);
    if (!c) continue;
    if (!c->proxyOn_ || c->proxyBody_ != physics::BodyType::Dynamic) continue;
    GameObject& o = c->object();
    Vec3 p = physics_->position(id);
    const std::uint32_t i = c->posedAt_;
    posed_[i].heldPosition = p;
    if (p == o.position()) continue;
    // Physics has this pose already. An object with no other collider need not tell the
    // bridge that it moved (its children still do).
    if (o.physicsEntry_ == i && posed_[i].nextOfObject == GameObject::kNoPhysicsEntry) {
      o.physicsEntry_ = GameObject::kNoPhysicsEntry;
      o.setPosition(p);
      o.physicsEntry_ = i;
    } else {
      o.setPosition(p);
      setMoved(i, false);
    }
    // The read lets the next move of a parent reach it.
    (void)o.poseVersion();
  }
  // Reports: to the components of both objects, unless a report before it in this step
  // turned either collider off, hid its object or destroyed it.
  for (const physics::ContactEvent& e : events_) {
    Collider* ca = byProxy_.find(e.a);
    Collider* cb = byProxy_.find(e.b);
    if (!ca || !cb) continue;
    const std::uint8_t kind = contactBit(e.kind);
    // Mostly stays between bodies whose components take none.
    if (!ca->mayTake(kind) && !cb->mayTake(kind)) continue;
    // While no collider has gone since this report began, both are still there.
    const std::uint64_t removalsBefore = removals_;
    auto stillInContact = [&] {
      return (removals_ == removalsBefore || (byProxy_.find(e.a) && byProxy_.find(e.b))) && ca->live() && cb->live();
    };
    if (ca->mayTake(kind)) deliver(e, kind, *ca, *cb, stillInContact);
    if (cb->mayTake(kind)) deliver(e, kind, *cb, *ca, stillInContact);
  }
}

}  // namespace engine
