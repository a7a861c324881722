// A scene object: name, tag, active flag, place in the hierarchy, transform and components.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace engine {

class GameObject {
 public:
  GameObject(World& world, ObjectRef self, std::string name, bool isTemplate);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  World& world() const { return *world_; }
  ObjectRef ref() const { return self_; }
  bool isTemplate() const { return isTemplate_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  // The id the object had in its scene file, if any.
  const std::string& sceneId() const { return sceneId_; }
  void setSceneId(std::string id) { sceneId_ = std::move(id); }

  bool activeSelf() const { return active_; }
  // Cached: kept in step by setActive and setParent.
  bool activeInHierarchy() const { return hierarchyActive_ && !destroyed_; }
  // Most calls find the flag as it is asked to be: that test costs no call.
  void setActive(bool active) {
    if (active_ != active && !destroyed_) changeActive(active);
  }

  // Transform. Positions in world units (screen pixels for screen-space elements).
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touch();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    touch();
  }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 e) {
    localRotation_ = Quat::euler(e);
    touch();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    touch();
  }
  void setLocalScale(float uniform) { setLocalScale(Vec3{uniform, uniform, uniform}); }

  Vec3 position() const { return worldPose().position; }
  void setPosition(Vec3 p);
  Quat rotation() const { return worldPose().rotation; }
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
  Vec3 lossyScale() const { return worldPose().scale; }
  Vec3 forward() const { return rotation().forward(); }
  // Turns the forward axis toward target, keeping world up as up.
  void lookAt(Vec3 target, Vec3 up = Vec3::up());
  Vec3 transformPoint(Vec3 local) const;
  // Changes whenever the world pose may have changed: the newest transform change stamp of
  // the object and its ancestors (stamps only grow). A change writes its stamp into the part
  // of the subtree whose stamps someone has read, so reading it costs nothing however deep
  // the object sits, and moving an object whose children nobody watches costs nothing either.
  std::uint64_t poseVersion() const {
    if (!watched_) watch();
    return stamp_;
  }
  Vec3 inverseTransformPoint(Vec3 world) const;

  ObjectRef parent() const { return parent_; }
  // Children never outlive their parent (destroying it destroys them first), so the parent's
  // address stays valid while this object lives.
  GameObject* parentObject() const { return parentObject_; }
  // Re-parents; keepWorldPose keeps the world position and rotation.
  void setParent(ObjectRef parent, bool keepWorldPose = true);
  const std::vector<ObjectRef>& children() const { return children_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component& attach(std::unique_ptr<Component> component);

 private:
  friend class World;
  friend class PhysicsBridge;
  World* world_;
  ObjectRef self_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::string sceneId_;
  void refreshHierarchyActive();
  void changeActive(bool active);
  bool active_ = true;
  bool hierarchyActive_ = true;
  bool isTemplate_ = false;
  bool destroyed_ = false;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  // The world pose, computed again only when the object or an ancestor has moved.
  struct WorldPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
  };
  // The cached pose while it holds (read on every frame for most objects), else worked out anew.
  const WorldPose& worldPose() const {
    if (watched_ && stamp_ == cachedPoseVersion_) return cachedPose_;
    return refreshWorldPose();
  }
  const WorldPose& refreshWorldPose() const;
  mutable WorldPose cachedPose_;
  mutable std::uint64_t cachedPoseVersion_ = ~std::uint64_t{0};

  // Gives the object and every watched descendant a new stamp: their world poses follow this
  // one.
  void touch();
  void stampSubtree(std::uint64_t stamp);
  // Marks the object and its ancestors watched, up to the first that already is.
  void watch() const;
  // The newest transform change of the object or any ancestor.
  std::uint64_t stamp_ = 0;
  // Whether anyone has read the stamp of this object or of a descendant since this object's
  // stamp last changed. An unwatched object's stamp is held nowhere, so a change above it
  // need not reach it or anything below it: its next read still gives a stamp that differs
  // from every one read before. A watched object's parent is watched too.
  mutable bool watched_ = false;
  // Whether a child may be watched: set when one becomes watched, cleared when a new stamp
  // has gone through the children.
  mutable bool childWatched_ = false;
  // The physics bridge's first entry for this object's colliders that take part in physics
  // (kNoPhysicsEntry: none): a pose change tells the bridge, so it need not look at every
  // collider before each step.
  static constexpr std::uint32_t kNoPhysicsEntry = ~std::uint32_t{0};
  std::uint32_t physicsEntry_ = kNoPhysicsEntry;
  // Out of the way of the stamp's own path, which most moves take alone.
  [[gnu::cold, gnu::noinline]] void tellPhysics();
  ObjectRef parent_;
  GameObject* parentObject_ = nullptr;
  std::vector<ObjectRef> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
