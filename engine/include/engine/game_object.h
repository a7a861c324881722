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
  void setActive(bool active);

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
  // the object and its ancestors (stamps only grow). A change stamps only the object it
  // happens to; a read takes the newest stamp up the chain of parents, so moving an object
  // costs the same however many descendants it carries.
  std::uint64_t poseVersion() const {
    std::uint64_t version = stamp_;
    for (const GameObject* p = parentObject_; p; p = p->parentObject_) version = std::max(version, p->stamp_);
    return version;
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
  World* world_;
  ObjectRef self_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::string sceneId_;
  void refreshHierarchyActive();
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
  const WorldPose& worldPose() const;
  // worldPose that also gives the pose's version (see poseVersion).
  const WorldPose& worldPose(std::uint64_t& version) const;
  mutable WorldPose cachedPose_;
  mutable std::uint64_t cachedPoseVersion_ = ~std::uint64_t{0};

  // Gives the object a new stamp: its world pose and its descendants' follow this one.
  void touch();
  // The newest transform change of the object itself.
  std::uint64_t stamp_ = 0;
  ObjectRef parent_;
  GameObject* parentObject_ = nullptr;
  std::vector<ObjectRef> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
