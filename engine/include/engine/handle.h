// Generation-checked handles to scene objects and their components.
// A handle to a destroyed object reads as gone; every operation through it does nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math.h"

namespace engine {

class World;
class GameObject;
class Component;

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(World* world, std::uint32_t index, std::uint32_t generation)
      : world_(world), index_(index), generation_(generation) {}

  GameObject* get() const;
  bool alive() const { return get() != nullptr; }
  explicit operator bool() const { return alive(); }
  bool operator==(const ObjectRef& o) const {
    return world_ == o.world_ && index_ == o.index_ && generation_ == o.generation_;
  }
  World* world() const { return world_; }
  std::uint32_t index() const { return index_; }
  std::uint32_t generation() const { return generation_; }
  bool isNull() const { return world_ == nullptr; }

  // Safe forwarding: each does nothing (or returns a neutral value) when the object is gone.
  void setActive(bool active) const;
  bool activeSelf() const;
  bool activeInHierarchy() const;
  std::string name() const;
  std::string tag() const;
  Vec3 position() const;
  void setPosition(Vec3 p) const;
  Vec3 localPosition() const;
  void setLocalPosition(Vec3 p) const;
  Vec3 eulerAngles() const;
  void setEulerAngles(Vec3 e) const;
  Vec3 localScale() const;
  void setLocalScale(Vec3 s) const;
  Vec3 forward() const;
  void lookAt(Vec3 target) const;
  void destroy(float delaySeconds = 0) const;

  template <class T>
  T* getComponent() const;

 private:
  World* world_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

// A component on a scene object, found again through its object's handle and its place
// among the object's components, so a copy of a template can point at the copy's own one.
template <class T>
class CompRef {
 public:
  CompRef() = default;
  CompRef(ObjectRef object, std::uint32_t slot) : object_(object), slot_(slot) {}
  static CompRef of(T* component);
  T* get() const;
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  ObjectRef object() const { return object_; }
  std::uint32_t slot() const { return slot_; }
  bool operator==(const CompRef& o) const { return object_ == o.object_ && slot_ == o.slot_; }

 private:
  // The component at the slot of a live object, found the first time.
  [[gnu::noinline]] T* find(const GameObject& o) const;
  ObjectRef object_;
  std::uint32_t slot_ = 0;
  // The component found last; valid for as long as the object lives, since an object's
  // components keep their places.
  mutable T* found_ = nullptr;
};

}  // namespace engine
