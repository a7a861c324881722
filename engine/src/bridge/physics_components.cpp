#include "engine/physics_components.h"

#include <algorithm>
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
  if (proxy_) world().physics().raw().setDesc(*proxy_, desc());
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
  byProxy_[id] = &c;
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

void PhysicsBridge::listPosed(Collider& c) {
  if (c.posedAt_ != Collider::kNotPosed) return;
  c.posedAt_ = static_cast<std::uint32_t>(posed_.size());
  posed_.push_back({&c.object(), c.object().poseVersion(), &c});
}

void PhysicsBridge::unlistPosed(Collider& c) {
  if (c.posedAt_ == Collider::kNotPosed) return;
  // The last entry takes the place of the one that goes.
  posed_[c.posedAt_] = posed_.back();
  posed_[c.posedAt_].collider->posedAt_ = c.posedAt_;
  posed_.pop_back();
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

void PhysicsBridge::step(float dt) {
  // Poses in, for objects that moved since: the scene is the truth for everything but the
  // motion physics itself makes.
  for (Posed& e : posed_) {
    const std::uint64_t stamp = e.object->poseVersion();
    if (stamp == e.stamp) continue;
    e.stamp = stamp;
    GameObject& o = *e.object;
    physics_->setPose(*e.collider->proxy_, o.position(), o.rotation(), o.lossyScale());
  }
  events_.clear();
  physics_->step(dt, events_);
  // Dynamic bodies' positions out, for the ones the step moved.
  for (physics::ProxyId id : physics_->movedBodies()) {
    auto it = byProxy_.find(id);
    if (it == byProxy_.end()) continue;
    Collider* c = it->second;
    if (!c->proxyOn_ || c->proxyBody_ != physics::BodyType::Dynamic) continue;
    GameObject& o = c->object();
    Vec3 p = physics_->position(id);
    if (p == o.position()) continue;
    o.setPosition(p);
    posed_[c->posedAt_].stamp = o.poseVersion();
  }
  // Reports: to the components of both objects, unless a report before it in this step
  // turned either collider off, hid its object or destroyed it.
  for (const physics::ContactEvent& e : events_) {
    auto ia = byProxy_.find(e.a);
    auto ib = byProxy_.find(e.b);
    if (ia == byProxy_.end() || ib == byProxy_.end()) continue;
    Collider* ca = ia->second;
    Collider* cb = ib->second;
    // While no collider has gone since this report began, both are still there.
    const std::uint64_t removalsBefore = removals_;
    auto stillInContact = [&] {
      return (removals_ == removalsBefore || (byProxy_.count(e.a) && byProxy_.count(e.b))) && ca->live() && cb->live();
    };
    auto deliver = [&](Collider& self, Collider& other) {
      GameObject& o = self.object();
      for (std::size_t i = 0; i < o.components().size(); ++i) {
        if (!stillInContact()) return;
        Component& comp = *o.components()[i];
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
    };
    deliver(*ca, *cb);
    deliver(*cb, *ca);
  }
}

}  // namespace engine
