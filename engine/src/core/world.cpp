/*
 * Owns the game objects and runs the frame. Objects sit in reusable slots, and a handle pairs a
 * slot index with a generation, so raising the generation makes old handles read as gone while the
 * memory stays until endOfFrame(). Components are woken once their object is active, wait in
 * toStart_ until runStarts() starts them, and then join the ticking_ lists that frame() walks.
 * Callbacks can create, destroy or toggle objects at nearly any point, which is why many loops use
 * indexes, copies or swapped lists.
 */
#include "engine/world.h"

#include <algorithm>
#include <unordered_map>

#include "engine/nav_components.h"
#include "engine/physics_components.h"
#include "engine/registry.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;
}

World::World(Services services)
    : services_(services),
      tweens_(*this),
      ui_(std::make_unique<UiSystem>(*this)),
      physics_(std::make_unique<PhysicsBridge>()),
      navigation_(std::make_unique<NavigationBridge>(*this)) {}

World::~World() {
  // Every object is destroyed first, so components can let go of what they hold elsewhere.
  // A component that throws while it lets go cannot stop the rest: a throw out of a
  // destructor ends the process.
  auto destroyQuietly = [this](GameObject& o) {
    try {
      destroyNow(o);
    } catch (const std::exception&) {
    }
  };
  // Roots go first because destroyNow() takes their children along. The second loop picks up what
  // a throw left undestroyed.
  for (std::uint32_t s : order_)
    if (slots_[s].object && !slots_[s].object->destroyed_ && !slots_[s].object->parentObject())
      destroyQuietly(*slots_[s].object);
  for (std::uint32_t s : order_)
    if (slots_[s].object && !slots_[s].object->destroyed_) destroyQuietly(*slots_[s].object);
  // Memory is released only after the teardown above, so components could still reach other
  // objects during it.
  for (auto& slot : slots_) slot.object.reset();
}

ObjectRef World::createObject(std::string name, ObjectRef parent, bool isTemplate) {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    // The generation of a reused slot was raised when its last object was destroyed, so old
    // handles do not match the new object.
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  ObjectRef ref(this, index, slot.generation);
  GameObject* p = parent.get();
  // A child of a template is itself a template, whatever the caller asked for.
  slot.object = std::make_unique<GameObject>(*this, ref, std::move(name), isTemplate || (p && p->isTemplate()));
  if (p) slot.object->setParent(parent, false);
  order_.push_back(index);
  return ref;
}

// Returns a snapshot, so callers may create objects while walking it. The pointers stay valid
// until endOfFrame() frees destroyed objects.
std::vector<GameObject*> World::liveInOrder() const {
  std::vector<GameObject*> out;
  out.reserve(order_.size());
  for (std::uint32_t s : order_) {
    GameObject* o = slots_[s].object.get();
    if (o && !o->destroyed_ && !o->isTemplate_) out.push_back(o);
  }
  return out;
}

std::vector<ObjectRef> World::objects() const {
  std::vector<ObjectRef> out;
  out.reserve(order_.size());
  forEachLive([&](GameObject& o) {
    out.push_back(o.ref());
    return false;
  });
  return out;
}

ObjectRef World::findByName(std::string_view name) const {
  ObjectRef found;
  forEachLive([&](GameObject& o) {
    if (o.name() != name) return false;
    found = o.ref();
    return true;
  });
  return found;
}

// Unlike liveInOrder(), this also finds templates. If ids repeat, the earliest entry in order_
// wins.
ObjectRef World::findBySceneId(std::string_view id) const {
  for (std::uint32_t s : order_) {
    GameObject* o = slots_[s].object.get();
    if (o && !o->destroyed_ && o->sceneId() == id) return o->ref();
  }
  return {};
}

std::vector<ObjectRef> World::findWithTag(std::string_view tag) const {
  std::vector<ObjectRef> out;
  forEachLive([&](GameObject& o) {
    if (o.tag() == tag) out.push_back(o.ref());
    return false;
  });
  return out;
}

// ---- copies of templates ----

void World::copyHierarchy(GameObject& original, ObjectRef parent,
                          std::vector<std::pair<ObjectRef, ObjectRef>>& map, std::vector<GameObject*>& copies) {
  ObjectRef ref = createObject(original.name(), {}, false);
  GameObject& copy = *get(ref);
  copy.isTemplate_ = false;
  copy.tag_ = original.tag_;
  // The id stays with the original, so a lookup by scene id does not find the copy.
  copy.sceneId_.clear();
  copy.active_ = original.active_;
  copy.refreshHierarchyActive();
  copy.localPosition_ = original.localPosition_;
  copy.localRotation_ = original.localRotation_;
  copy.localScale_ = original.localScale_;
  copy.touch();
  if (parent) copy.setParent(parent, false);
  map.emplace_back(original.ref(), ref);
  copies.push_back(&copy);
  // Clones go straight into the list and nothing is woken here, since their references still point
  // at the original hierarchy until instantiate() remaps them.
  for (auto& c : original.components_) {
    auto clone = c->clone();
    clone->object_ = &copy;
    clone->slot_ = static_cast<std::uint32_t>(copy.components_.size());
    copy.components_.push_back(std::move(clone));
  }
  for (ObjectRef child : std::vector<ObjectRef>(original.children_))
    if (GameObject* c = child.get()) copyHierarchy(*c, ref, map, copies);
}

ObjectRef World::instantiate(ObjectRef original, Vec3 position) {
  return instantiate(original, position, Quat{}, {});
}

// Copies the whole hierarchy, remaps references, places the root and wakes the copies last, so
// wake() sees the final parent, pose and references.
ObjectRef World::instantiate(ObjectRef original, Vec3 position, Quat rotation, ObjectRef parent) {
  GameObject* src = original.get();
  if (!src) return {};
  std::vector<std::pair<ObjectRef, ObjectRef>> map;
  std::vector<GameObject*> copies;
  copyHierarchy(*src, {}, map, copies);
  // References that point inside the copied hierarchy now point at the copy.
  RemapFn remap = [&](ObjectRef r) {
    for (auto& [from, to] : map)
      if (from == r) return to;
    // If A and its child B are copied, a reference to B becomes the copy of B, while one to an
    // object outside A stays as it was.
    return r;
  };
  for (GameObject* o : copies)
    for (auto& c : o->components_)
      if (const ClassInfo* info = Registry::instance().of(*c))
        for (const FieldInfo& f : info->fields)
          if (f.isReference) f.remap(*c, remap);
  GameObject& root = *copies.front();
  if (parent) root.setParent(parent, false);
  root.setPosition(position);
  root.setRotation(rotation);
  // Copies are listed parent before child, so waking follows that order.
  for (GameObject* o : copies) wakeIfDue(*o);
  return root.ref();
}

// ---- destruction ----

void World::destroy(ObjectRef object, float delaySeconds) {
  GameObject* o = object.get();
  if (!o) return;
  if (delaySeconds > 0) {
    // The handle is stored, not a pointer, so an object destroyed before the delay ends is simply
    // skipped. The sequence number keeps call order among equal times.
    delayed_.push_back({time_ + delaySeconds, delayedSequence_++, object});
    return;
  }
  destroyNow(*o);
}

// Tears down children before their parent. Components that were never woken get no callbacks;
// woken ones get onDisable() if they were active and enabled, then onDestroy(). The generation is
// raised last, so the object's handle still resolves inside those callbacks.
void World::destroyNow(GameObject& object) {
  if (object.destroyed_) return;
  bool wasActive = object.activeInHierarchy();
  // Walks a copy because each destroyed child removes itself from children_.
  for (ObjectRef child : std::vector<ObjectRef>(object.children_))
    if (GameObject* c = child.get()) destroyNow(*c);
  ObjectRef ref = object.ref();
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (!c.woken_) continue;
    if (wasActive && c.enabled_) c.onDisable();
    c.onDestroy();
    c.stopAllRoutines();
  }
  object.destroyed_ = true;
  tweens_.killAll(ref);
  if (GameObject* p = object.parentObject()) {
    auto& siblings = p->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), ref), siblings.end());
  }
  // The handle reads as gone from now on; the memory goes at the end of the frame.
  ++slots_[ref.index()].generation;
  pendingFree_.push_back(ref.index());
}

// ---- activation, waking and starting ----

void World::wakeIfDue(GameObject& object) {
  if (object.isTemplate_ || object.destroyed_ || !object.activeInHierarchy()) return;
  // The size is read again on each turn, because wake() may attach more components to this object.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.woken_) continue;
    // Set before wake(), so a nested call for the same object does not wake this component twice.
    c.woken_ = true;
    c.wake();
    // wake() may have destroyed the object or disabled the component.
    if (c.enabled_ && !object.destroyed_) c.onEnable();
    if (!c.started_) {
      // Disabled components are queued too; runStarts() holds them back until they are enabled.
      toStart_.push_back(&c);
      startsMayBeDue_ = true;
    }
  }
}

void World::wakeAll() {
  for (GameObject* o : liveInOrder()) wakeIfDue(*o);
}

void World::onComponentAttached(Component& component) {
  GameObject& o = component.object();
  // While deferWake_ is set, attached components stay asleep until a later wakeIfDue(), such as
  // the one in wakeAll().
  if (deferWake_ || o.isTemplate_ || !o.activeInHierarchy()) return;
  wakeIfDue(o);
}

void World::onComponentEnabledChanged(Component& c) {
  // Set before the early return, because enabling a component can make a waiting start due.
  startsMayBeDue_ = true;
  // A component that is not woken yet gets its onEnable() from wakeIfDue() instead.
  if (!c.woken_ || !c.object().activeInHierarchy()) return;
  if (c.enabled_)
    c.onEnable();
  else
    c.onDisable();
}

void World::onActiveChanged(GameObject& object, bool wasActive) {
  bool now = object.activeInHierarchy();
  if (now == wasActive || object.isTemplate_) return;
  startsMayBeDue_ = true;
  // Children that are themselves inactive are not affected.
  std::vector<GameObject*> affected;
  // Gathers parents before children and stops at an inactive child, skipping everything below it.
  // The list is complete before any callback can change the hierarchy.
  auto collect = [&](auto&& self, GameObject& o) -> void {
    affected.push_back(&o);
    for (ObjectRef child : o.children_)
      if (GameObject* c = child.get(); c && c->active_) self(self, *c);
  };
  collect(collect, object);
  for (GameObject* o : affected) {
    // An earlier callback may have destroyed this object; its memory is still there to check.
    if (o->destroyed_) continue;
    if (now) {
      for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        if (!c.woken_) continue;
        if (c.enabled_) c.onEnable();
        // The component may already be waiting in the list. runStarts() skips the second entry
        // because started_ is set by then.
        if (!c.started_) toStart_.push_back(&c);
      }
      // Must follow the loop above: components woken here get onEnable() from wakeIfDue(), and the
      // loop would otherwise call it a second time.
      wakeIfDue(*o);
    } else {
      for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        if (c.woken_ && c.enabled_) c.onDisable();
      }
    }
  }
}

void World::runStarts() {
  // Nothing has happened that could let a waiting component start: the pass below would start
  // none and leave the list as it is.
  if (!startsMayBeDue_) return;
  // Cleared before the pass, so a change made inside start() raises it again for the next call.
  startsMayBeDue_ = false;
  // The two lists are the world's own, kept between frames, so that components waiting for
  // their object to show cost no allocation on every frame.
  while (!toStart_.empty()) {
    // Cleared first: a start() that threw last time leaves nothing behind to run twice.
    startDue_.clear();
    // start() may queue more components, so the list being walked is swapped out of toStart_
    // first.
    startDue_.swap(toStart_);
    startLater_.clear();
    for (Component* c : startDue_) {
      if (c->started_) continue;
      GameObject& o = c->object();
      if (o.destroyed_) continue;
      if (!o.activeInHierarchy() || !c->enabled_) {
        startLater_.push_back(c);
        continue;
      }
      // Set before start(), so a duplicate entry or a throw cannot make it run twice.
      c->started_ = true;
      // Joins all three lists whatever it wants; forEachTicking() checks the callback bits, and
      // endOfFrame() removes it from the lists it does not need.
      for (auto& list : ticking_) list.push_back(c);
      c->start();
    }
    startDue_.clear();
    // Components woken while starting others start now too, before the first update.
    for (Component* c : toStart_) startLater_.push_back(c);
    // Components that were already waiting stay ahead of the newly woken ones.
    toStart_.swap(startLater_);
    startLater_.clear();
    bool newlyDue = false;
    for (Component* c : toStart_)
      if (!c->started_ && !c->object().destroyed_ && c->object().activeInHierarchy() && c->enabled_) {
        newlyDue = true;
        break;
      }
    // Without this check, components waiting on inactive objects would keep the outer loop running
    // forever.
    if (!newlyDue) return;
  }
}

// ---- the frame ----

// The list of each callback in ticking_.
std::size_t World::tickingList(std::uint8_t callback) {
  return callback == Component::kPhysicsStep ? 0 : callback == Component::kUpdate ? 1 : 2;
}

template <class F>
void World::forEachTicking(std::uint8_t callback, F&& f) {
  std::vector<Component*>& list = ticking_[tickingList(callback)];
  // Components started during the loop join from the next frame on.
  std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component& c = *list[i];
    // Tested just before each call, so a component disabled by an earlier callback in this pass is
    // skipped.
    if ((c.callbacks_ & callback) && c.enabled_ && c.object_->activeInHierarchy()) f(c);
  }
}

// Runs as many fixed steps as the accumulated time covers and carries the rest over. With a fixed
// step of 0.02 and frames of 0.05, the first frame runs 2 steps and keeps 0.01, and the second
// runs 3.
void World::runPhysicsSteps(float dt) {
  accumulator_ += dt;
  while (accumulator_ + kTimeEpsilon >= fixedDeltaTime_) {
    accumulator_ -= fixedDeltaTime_;
    inPhysics_ = true;
    // Code called during a step sees the fixed step as its delta time; the frame's own value
    // returns afterwards.
    deltaTime_ = fixedDeltaTime_;
    forEachTicking(Component::kPhysicsStep, [](Component& c) { c.physicsStep(); });
    physics_->step(fixedDeltaTime_);
    inPhysics_ = false;
    deltaTime_ = dt;
  }
}

// time_ keeps the frame's start value until the end, while tweens advance to time_ + dt, so their
// poses match the clock after the frame. Starts come before the first update, and afterUpdate()
// sees the results of agents, routines and tweens.
void World::frame(float dt) {
  deltaTime_ = dt;
  routines_.setNow(time_);
  runStarts();
  ui_->dispatchPending();
  runPhysicsSteps(dt);
  forEachTicking(Component::kUpdate, [](Component& c) { c.update(); });
  navigation_->moveAgents(dt);
  routines_.resumeDue(time_);
  tweens_.advance(time_ + dt);
  forEachTicking(Component::kAfterUpdate, [](Component& c) { c.afterUpdate(); });
  endOfFrame();
  time_ += dt;
  ++frameCount_;
  routines_.setNow(time_);
}

void World::endOfFrame() {
  if (!delayed_.empty()) {
    // Nothing due (the usual frame): no partition, no copy.
    bool anyDue = false;
    for (const DelayedDestroy& d : delayed_)
      if (!(d.time > time_ + kTimeEpsilon)) {
        anyDue = true;
        break;
      }
    std::vector<DelayedDestroy> due;
    auto it = anyDue ? std::stable_partition(delayed_.begin(), delayed_.end(),
                                             [&](const DelayedDestroy& d) { return d.time > time_ + kTimeEpsilon; })
                     : delayed_.end();
    // Due entries move to their own list before anything is destroyed, because onDestroy() may add
    // new delays to delayed_.
    due.assign(it, delayed_.end());
    delayed_.erase(it, delayed_.end());
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) {
      return a.time != b.time ? a.time < b.time : a.sequence < b.sequence;
    });
    for (auto& d : due)
      if (GameObject* o = d.object.get()) destroyNow(*o);
  }
  // Components that are gone or want the callback no more leave its list.
  for (std::uint8_t callback : {Component::kPhysicsStep, Component::kUpdate, Component::kAfterUpdate}) {
    std::vector<Component*>& list = ticking_[tickingList(callback)];
    list.erase(std::remove_if(list.begin(), list.end(),
                              [callback](Component* c) { return c->object_->destroyed_ || !(c->callbacks_ & callback); }),
               list.end());
  }
  if (pendingFree_.empty()) return;
  std::vector<std::uint32_t> freed;
  freed.swap(pendingFree_);
  for (std::uint32_t s : freed) {
    // Waiting components belong to the objects about to be freed, so their pointers must leave
    // toStart_ first.
    toStart_.erase(std::remove_if(toStart_.begin(), toStart_.end(),
                                  [&](Component* c) { return &c->object() == slots_[s].object.get(); }),
                   toStart_.end());
  }
  for (std::uint32_t s : freed) {
    slots_[s].object.reset();
    // The slot becomes reusable only now, when no list still points into its old object.
    freeSlots_.push_back(s);
  }
  // Emptied slots must leave order_ before createObject() reuses them, or the new object would be
  // listed twice.
  order_.erase(std::remove_if(order_.begin(), order_.end(), [&](std::uint32_t s) { return !slots_[s].object; }),
               order_.end());
}

}  // namespace engine
