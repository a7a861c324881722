// The base of every behaviour attached to a scene object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace engine {

class Collider;
class World;
class GameObject;
struct Services;

// A collision between two solid bodies, as seen from one of them.
struct Collision {
  Collider* collider = nullptr;  // the other object's collider
  GameObject* other = nullptr;   // the other object
};

// A pointer press, drag or release on a screen element.
struct PointerEvent {
  int pointerId = 0;
  Vec2 position;  // screen pixels, origin bottom-left
  Vec2 delta;     // movement since the previous event of this pointer
  bool moved() const { return delta.x != 0 || delta.y != 0; }
};

class Component {
 public:
  Component() = default;
  // Copies carry the scene-visible state only; a copy is attached, woken and started afresh.
  Component(const Component& other) : enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual const char* typeName() const = 0;
  virtual std::unique_ptr<Component> clone() const = 0;

  virtual void wake() {}
  virtual void start() {}
  // The defaults mark the component as not needing that callback, so the frame loop stops
  // calling it.
  virtual void physicsStep() { callbacks_ &= ~kPhysicsStep; }
  virtual void update() { callbacks_ &= ~kUpdate; }
  virtual void afterUpdate() { callbacks_ &= ~kAfterUpdate; }
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // Likewise for contact reports: the physics bridge stops delivering a kind of report to a
  // component whose default took one.
  virtual void contactBegin(Collider& other) {
    (void)other;
    contacts_ &= ~kContactBegin;
  }
  virtual void contactStay(Collider& other) {
    (void)other;
    contacts_ &= ~kContactStay;
  }
  virtual void contactEnd(Collider& other) {
    (void)other;
    contacts_ &= ~kContactEnd;
  }
  virtual void collide(const Collision& collision) {
    (void)collision;
    contacts_ &= ~kCollide;
  }
  virtual void pointerDown(const PointerEvent& e) { (void)e; }
  virtual void pointerDrag(const PointerEvent& e) { (void)e; }
  virtual void pointerUp(const PointerEvent& e) { (void)e; }
  virtual void tap() {}

  GameObject& object() const { return *object_; }
  ObjectRef objectRef() const;
  World& world() const;
  Services& services() const;
  std::uint32_t slot() const { return slot_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  template <class T>
  T* getComponent() const;

  // Starts a routine owned by this component: its first step runs now.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

 private:
  friend class World;
  friend class GameObject;
  friend class PhysicsBridge;
  enum Callback : std::uint8_t { kPhysicsStep = 1, kUpdate = 2, kAfterUpdate = 4 };
  // Kept apart from callbacks_, which tells the frame loop when a component can leave it.
  enum Contact : std::uint8_t { kContactBegin = 1, kContactStay = 2, kContactEnd = 4, kCollide = 8 };
  static constexpr std::uint8_t kAllContacts = kContactBegin | kContactStay | kContactEnd | kCollide;
  GameObject* object_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint8_t callbacks_ = kPhysicsStep | kUpdate | kAfterUpdate;
  std::uint8_t contacts_ = kAllContacts;
  bool enabled_ = true;
  bool woken_ = false;
  bool started_ = false;
  std::vector<RoutineId> routines_;
};

}  // namespace engine
