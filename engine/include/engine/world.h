// The world: the live scene's objects, the frame loop and the systems the components use.
//
// One call to frame(dt) runs, in order:
//  1. start of every component that is due (its object active), then queued pointer events;
//  2. fixed physics steps of 0.02 s from an accumulator: components' physicsStep, the physics
//     step itself, then that step's contact reports;
//  3. frame updates of enabled components on active objects, then navigation agents move;
//  4. routine steps whose wait has ended (each at most once per frame);
//  5. tweens advance to the end of the frame;
//  6. after-update callbacks;
//  7. end of frame: delayed destructions that are due, memory of destroyed objects freed,
//     a scene load requested this frame is handed to the host.
#pragma once

#include <array>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/routine.h"
#include "engine/services/services.h"
#include "engine/tween.h"

namespace engine {

namespace physics {
class PhysicsWorld;
}
namespace nav {
class NavGrid;
}
class PhysicsBridge;
class NavigationBridge;
class UiSystem;

class World {
 public:
  explicit World(Services services);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  // Objects. A template is kept outside the live scene: never woken, started or updated.
  ObjectRef createObject(std::string name, ObjectRef parent = {}, bool isTemplate = false);
  // Deep copy of a template (or any object) at a world position, no rotation, no parent.
  // References inside the copied hierarchy are remapped to the copy.
  ObjectRef instantiate(ObjectRef original, Vec3 position);
  ObjectRef instantiate(ObjectRef original, Vec3 position, Quat rotation, ObjectRef parent);
  // Destroys now (delay 0: the handle reads as gone at once) or after a delay.
  void destroy(ObjectRef object, float delaySeconds = 0);
  GameObject* get(ObjectRef ref) const {
    if (ref.world() != this || ref.index() >= slots_.size()) return nullptr;
    const Slot& s = slots_[ref.index()];
    return s.generation == ref.generation() && s.object && !s.object->destroyed_ ? s.object.get() : nullptr;
  }

  // Live (non-template) objects in scene order.
  std::vector<ObjectRef> objects() const;
  ObjectRef findByName(std::string_view name) const;
  ObjectRef findBySceneId(std::string_view id) const;  // templates included
  std::vector<ObjectRef> findWithTag(std::string_view tag) const;

  // The single component of a type among live objects (the first in scene order).
  template <class T>
  T* findComponent() const {
    T* found = nullptr;
    forEachLive([&](GameObject& o) { return (found = o.getComponent<T>()) != nullptr; });
    return found;
  }
  template <class T>
  std::vector<T*> findComponents() const {
    std::vector<T*> out;
    forEachLive([&](GameObject& o) {
      for (T* t : o.getComponents<T>()) out.push_back(t);
      return false;
    });
    return out;
  }

  // The clock.
  void frame(float dt);
  double time() const { return time_; }            // time at the start of this frame
  float deltaTime() const { return deltaTime_; }   // this frame's duration, or the fixed step inside physics
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void setFixedDeltaTime(float dt) { fixedDeltaTime_ = dt; }
  std::uint64_t frameCount() const { return frameCount_; }
  bool inPhysicsStep() const { return inPhysics_; }

  // Systems.
  Services& services() { return services_; }
  const Services& services() const { return services_; }
  RoutineScheduler& routines() { return routines_; }
  TweenSystem& tweens() { return tweens_; }
  Input& input() { return input_; }
  UiSystem& ui() { return *ui_; }
  PhysicsBridge& physics() { return *physics_; }
  NavigationBridge& navigation() { return *navigation_; }

  // Scene loading by index takes effect at the end of the frame; the host does the loading.
  void requestSceneLoad(int index) { pendingSceneLoad_ = index; }
  std::optional<int> pendingSceneLoad() const { return pendingSceneLoad_; }
  void clearPendingSceneLoad() { pendingSceneLoad_.reset(); }
  std::string sceneName;
  int sceneIndex = -1;

  // Components of a type that is looked up every frame (cameras, canvases) keep themselves in
  // a list here, in the order they woke, instead of being searched for.
  template <class T>
  void track(T& component) {
    tracked_[trackKey<T>()].push_back(&component);
  }
  template <class T>
  void untrack(T& component) {
    auto& list = tracked_[trackKey<T>()];
    list.erase(std::remove(list.begin(), list.end(), &component), list.end());
  }
  // Calls f(T&) for each tracked component of the type, in the order they woke.
  template <class T, class F>
  void forEachTracked(F&& f) const {
    auto it = tracked_.find(trackKey<T>());
    if (it == tracked_.end()) return;
    for (Component* c : it->second) f(*static_cast<T*>(c));
  }

  // Called by objects and components.
  void onActiveChanged(GameObject& object, bool wasActive);
  void onComponentAttached(Component& component);
  void onComponentEnabledChanged(Component& component);
  // An object's place in the hierarchy changed: a component waiting for it to show may start.
  void onParentChanged() { startsMayBeDue_ = true; }
  // Wakes every component of the live objects that has not woken yet (after a scene load).
  void wakeAll();
  // While set, attaching components does not wake them (the scene loader sets fields first).
  void setDeferWake(bool defer) { deferWake_ = defer; }

 private:
  struct Slot {
    std::unique_ptr<GameObject> object;
    std::uint32_t generation = 1;
  };
  struct DelayedDestroy {
    double time;
    std::uint64_t sequence;
    ObjectRef object;
  };
  template <class T>
  static const void* trackKey() {
    static const char key = 0;
    return &key;
  }
  std::vector<GameObject*> liveInOrder() const;
  // Calls f on each live (non-template) object in scene order until f returns true. For
  // searches only: f must not create or destroy objects (liveInOrder serves callers that do).
  template <class F>
  void forEachLive(F&& f) const {
    for (std::uint32_t s : order_) {
      GameObject* o = slots_[s].object.get();
      if (o && !o->destroyed_ && !o->isTemplate_ && f(*o)) return;
    }
  }
  void destroyNow(GameObject& object);
  void copyHierarchy(GameObject& original, ObjectRef parent,
                     std::vector<std::pair<ObjectRef, ObjectRef>>& map, std::vector<GameObject*>& copies);
  void wakeIfDue(GameObject& object);
  void runStarts();
  static std::size_t tickingList(std::uint8_t callback);
  void runPhysicsSteps(float dt);
  template <class F>
  void forEachTicking(std::uint8_t callback, F&& f);
  void endOfFrame();

  Services services_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<std::uint32_t> order_;  // live slots in creation order (compacted at frame end)
  std::vector<std::uint32_t> pendingFree_;
  std::vector<DelayedDestroy> delayed_;
  std::uint64_t delayedSequence_ = 0;
  std::vector<Component*> toStart_;
  std::vector<Component*> startDue_, startLater_;  // runStarts' working lists
  // Started components that may still want a callback, one list per callback (physics step,
  // update, after update), each in start order.
  std::array<std::vector<Component*>, 3> ticking_;
  // Whether something happened since runStarts last looked that may let a waiting component
  // start: a component to start, an object shown or moved in the hierarchy, a component
  // turned on. Without it the waiting ones are not looked at again.
  bool startsMayBeDue_ = false;
  std::unordered_map<const void*, std::vector<Component*>> tracked_;
  bool deferWake_ = false;

  double time_ = 0;
  float deltaTime_ = 0;
  float fixedDeltaTime_ = 0.02f;
  double accumulator_ = 0;
  std::uint64_t frameCount_ = 0;
  bool inPhysics_ = false;
  std::optional<int> pendingSceneLoad_;

  RoutineScheduler routines_;
  TweenSystem tweens_;
  Input input_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<PhysicsBridge> physics_;
  std::unique_ptr<NavigationBridge> navigation_;
};

// ---- inline definitions that need World ----

// Inlined wherever this header is seen: handles are read many times a frame, and the test is
// a few loads. Position and showing or hiding go through handles on every frame too.
[[gnu::always_inline]] inline GameObject* ObjectRef::get() const { return world_ ? world_->get(*this) : nullptr; }

inline void ObjectRef::setActive(bool active) const {
  if (GameObject* o = get()) o->setActive(active);
}

template <class T>
T* ObjectRef::getComponent() const {
  GameObject* o = get();
  return o ? o->getComponent<T>() : nullptr;
}

template <class T>
CompRef<T> CompRef<T>::of(T* component) {
  if (!component) return {};
  return CompRef<T>(component->objectRef(), component->slot());
}

inline Vec3 ObjectRef::position() const {
  const GameObject* o = get();
  return o ? o->position() : Vec3{};
}

// Inline while the component is known: most handles are read on every frame.
template <class T>
T* CompRef<T>::get() const {
  const GameObject* o = object_.get();
  if (!o) return nullptr;
  return found_ ? found_ : find(*o);
}

template <class T>
T* CompRef<T>::find(const GameObject& o) const {
  if (slot_ < o.components().size()) found_ = dynamic_cast<T*>(o.components()[slot_].get());
  return found_;
}

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

}  // namespace engine
