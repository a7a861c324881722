/*
 * Keeps what each object derives from its ancestors: whether it is active, and its world pose,
 * computed from the parent's on demand and cached under a version stamp. Reading a pose marks the
 * object and its ancestors as watched; the next change stamps the object and its watched
 * descendants, which makes their cached poses stale and tells physics of those it lists. The
 * ObjectRef calls at the end forward to the object, or do nothing or return a default when it is
 * gone.
 */
#include "engine/game_object.h"

#include <algorithm>

#include "engine/physics_components.h"
#include "engine/world.h"

namespace engine {

GameObject::GameObject(World& world, ObjectRef self, std::string name, bool isTemplate)
    : world_(&world), self_(self), name_(std::move(name)), isTemplate_(isTemplate) {}

GameObject::~GameObject() = default;

void GameObject::refreshHierarchyActive() {
  const GameObject* p = parentObject();
  // Reads the parent's stored flag instead of walking up, so a parent must be refreshed before its
  // children.
  hierarchyActive_ = active_ && (!p || p->hierarchyActive_);
  for (ObjectRef child : children_)
    if (GameObject* c = child.get()) c->refreshHierarchyActive();
}

void GameObject::changeActive(bool active) {
  bool was = activeInHierarchy();
  active_ = active;
  refreshHierarchyActive();
  world_->onActiveChanged(*this, was);
}

void GameObject::touch() {
  // One counter serves all objects, so a new stamp never equals one given before, even after a
  // change of parent.
  static std::uint64_t lastStamp = 0;
  stampSubtree(++lastStamp);
}

void GameObject::stampSubtree(std::uint64_t stamp) {
  stamp_ = stamp;
  // Until its pose is read again, later moves of a parent pass this object by: its cached pose is
  // stale already.
  watched_ = false;
  if (physicsEntry_ != kNoPhysicsEntry) tellPhysics();
  if (!childWatched_) return;
  childWatched_ = false;
  for (ObjectRef child : children_)
    if (GameObject* c = child.get(); c && c->watched_) c->stampSubtree(stamp);
}

void GameObject::tellPhysics() { world_->physics().moved(*this); }

void GameObject::watch() const {
  watched_ = true;
  for (const GameObject* o = this; GameObject* p = o->parentObject_; o = p) {
    p->childWatched_ = true;
    // A watched parent has marked its own ancestors already, so the climb can stop here.
    if (p->watched_) return;
    p->watched_ = true;
  }
}

const GameObject::WorldPose& GameObject::refreshWorldPose() const {
  // Taking the version also marks the object as watched, so it must happen even when the cached
  // pose is still good.
  std::uint64_t version = poseVersion();
  if (version == cachedPoseVersion_) return cachedPose_;
  if (const GameObject* p = parentObject()) {
    const WorldPose& pp = p->worldPose();
    // With an unrotated parent at x = 10 and scale 2, a local x of 1 lands at 12.
    cachedPose_.position = pp.position + pp.rotation.rotate(scaleComponents(pp.scale, localPosition_));
    cachedPose_.rotation = (pp.rotation * localRotation_).normalized();
    cachedPose_.scale = scaleComponents(pp.scale, localScale_);
  } else {
    cachedPose_ = {localPosition_, localRotation_, localScale_};
  }
  cachedPoseVersion_ = version;
  return cachedPose_;
}

void GameObject::setPosition(Vec3 pos) {
  const GameObject* p = parentObject();
  setLocalPosition(p ? p->inverseTransformPoint(pos) : pos);
}

void GameObject::setRotation(Quat q) {
  const GameObject* p = parentObject();
  // The conjugate undoes the parent's rotation only because that rotation has unit length.
  setLocalRotation(p ? p->rotation().conjugate() * q : q);
}

Vec3 GameObject::transformPoint(Vec3 local) const {
  const WorldPose& w = worldPose();
  return w.position + w.rotation.rotate(scaleComponents(w.scale, local));
}

Vec3 GameObject::inverseTransformPoint(Vec3 world) const {
  const WorldPose& w = worldPose();
  Vec3 d = w.rotation.conjugate().rotate(world - w.position);
  // An axis scaled to zero cannot be inverted, so its coordinate becomes 0 instead of infinity.
  auto inv = [](float v) { return std::fabs(v) > 1e-12f ? 1.0f / v : 0.0f; };
  return {d.x * inv(w.scale.x), d.y * inv(w.scale.y), d.z * inv(w.scale.z)};
}

void GameObject::lookAt(Vec3 target, Vec3 up) {
  Vec3 dir = target - position();
  // Nearer than about 1e-6 there is no usable direction, and the rotation stays as it was.
  if (dir.sqrMagnitude() < 1e-12f) return;
  setRotation(Quat::lookRotation(dir, up));
}

void GameObject::setParent(ObjectRef parent, bool keepWorldPose) {
  // Read while the old parent is still linked, as the world pose depends on it.
  Vec3 pos = position();
  Quat rot = rotation();
  bool wasActive = activeInHierarchy();
  if (GameObject* old = parentObject()) {
    auto& c = old->children_;
    c.erase(std::remove(c.begin(), c.end(), self_), c.end());
  }
  parent_ = parent;
  parentObject_ = parent.get();
  world_->onParentChanged();
  // A new parent changes the world pose even when the local one stays.
  touch();
  if (GameObject* p = parent.get()) p->children_.push_back(self_);
  refreshHierarchyActive();
  // Scale is not restored: the object takes on the new parent's scale either way.
  if (keepWorldPose) {
    setPosition(pos);
    setRotation(rot);
  }
  // Moving under a shown or a hidden parent shows or hides the object as setActive would: its
  // components wake, turn on or off, and wait to start, once its pose is where it belongs.
  world_->onActiveChanged(*this, wasActive);
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
  // The component reaches its world through this pointer, so it is set before the world is told of
  // it.
  component->object_ = this;
  component->slot_ = static_cast<std::uint32_t>(components_.size());
  components_.push_back(std::move(component));
  Component& c = *components_.back();
  world_->onComponentAttached(c);
  return c;
}

// ---- ObjectRef forwarding ----

bool ObjectRef::activeSelf() const {
  auto* o = get();
  return o && o->activeSelf();
}
bool ObjectRef::activeInHierarchy() const {
  auto* o = get();
  return o && o->activeInHierarchy();
}
std::string ObjectRef::name() const {
  auto* o = get();
  return o ? o->name() : std::string();
}
std::string ObjectRef::tag() const {
  auto* o = get();
  return o ? o->tag() : std::string();
}
void ObjectRef::setPosition(Vec3 p) const {
  if (auto* o = get()) o->setPosition(p);
}
Vec3 ObjectRef::localPosition() const {
  auto* o = get();
  return o ? o->localPosition() : Vec3{};
}
void ObjectRef::setLocalPosition(Vec3 p) const {
  if (auto* o = get()) o->setLocalPosition(p);
}
Vec3 ObjectRef::eulerAngles() const {
  auto* o = get();
  return o ? o->eulerAngles() : Vec3{};
}
void ObjectRef::setEulerAngles(Vec3 e) const {
  if (auto* o = get()) o->setEulerAngles(e);
}
Vec3 ObjectRef::localScale() const {
  auto* o = get();
  return o ? o->localScale() : Vec3{};
}
void ObjectRef::setLocalScale(Vec3 s) const {
  if (auto* o = get()) o->setLocalScale(s);
}
Vec3 ObjectRef::forward() const {
  auto* o = get();
  return o ? o->forward() : Vec3::forward();
}
void ObjectRef::lookAt(Vec3 target) const {
  if (auto* o = get()) o->lookAt(target);
}
void ObjectRef::destroy(float delaySeconds) const {
  // Tests the world and not the object, so a ref whose object is gone is still passed on.
  if (world_) world_->destroy(*this, delaySeconds);
}

}  // namespace engine
