// Colliders and bodies as scene components, and the bridge that keeps the physics layer in
// step with the scene: poses in before each step, dynamic bodies' positions out after it,
// and the step's contact reports delivered to the components of both objects.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/proxy_table.h"
#include "engine/registry.h"

namespace engine {

class Collider : public Component {
  CAPER_COMPONENT(Collider)
  std::string shape = "box";  // "box", "sphere" or "capsule"
  Vec3 center{};
  Vec3 size{1, 1, 1};
  float radius = 0.5f;
  float height = 2.0f;
  bool isTrigger = false;

  Collider() = default;
  // A copy has the same shape but a proxy of its own, made when it wakes.
  Collider(const Collider& o)
      : Component(o), shape(o.shape), center(o.center), size(o.size), radius(o.radius), height(o.height),
        isTrigger(o.isTrigger) {}

  void wake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  // Re-reads the shape fields after a change at run time.
  void refresh();
  physics::ColliderDesc desc() const;
  // On, enabled and on an active, live object: what takes part in contacts.
  bool live() const;

 private:
  friend class PhysicsBridge;
  std::optional<physics::ProxyId> proxy_;
  // Where the bridge lists it among the colliders that are on, if it is on.
  std::uint32_t posedAt_ = kNotPosed;
  static constexpr std::uint32_t kNotPosed = ~std::uint32_t{0};
  // What the proxy was last told, so the step need not ask the physics layer.
  bool proxyOn_ = false;
  physics::BodyType proxyBody_ = physics::BodyType::None;
  // The kinds of contact report some component of the object may still take, as of when the
  // object had wantsCounted_ components (0: not known yet). A component's kinds only go
  // (its default took one) and components are only ever added, so while the count holds, a
  // kind missing here is taken by none of them.
  std::uint8_t wants_ = 0;
  std::uint32_t wantsCounted_ = 0;
  bool mayTake(std::uint8_t kind) const;
};

// Without a Rigidbody a collider is static scenery, unless its object has a NavAgent: an
// agent moves it every frame, so it counts as a kinematic body.
class Rigidbody : public Component {
  CAPER_COMPONENT(Rigidbody)
  bool isKinematic = false;
  // A dynamic body entering physics is given this horizontal speed (m/s), each copy in
  // another direction (golden-angle steps from a counter of the world) and at a share of it
  // from 38% to 100%, so copies made at one spot burst out around it. It never draws from
  // the game's random numbers.
  float launchSpeed = 0;
  // Restitution against the ground, 0 to 1 (values outside are taken as the nearest).
  float bounce = 0;

  void setKinematic(bool kinematic);
  physics::BodyType bodyType() const {
    return isKinematic ? physics::BodyType::Kinematic : physics::BodyType::Dynamic;
  }
};

class PhysicsBridge {
 public:
  PhysicsBridge();
  ~PhysicsBridge();
  PhysicsBridge(const PhysicsBridge&) = delete;
  PhysicsBridge& operator=(const PhysicsBridge&) = delete;

  void add(Collider& c);
  void remove(Collider& c);
  // Brings the proxy's on/off state, body type and shape in line with the scene.
  void sync(Collider& c);
  // The collider's shape fields changed.
  void refreshed(Collider& c);
  void syncBody(GameObject& object);
  void syncHierarchy(GameObject& root);
  void step(float dt);
  physics::PhysicsWorld& raw() { return *physics_; }
  void setGroundHeight(std::optional<float> y);
  // The object's pose changed (or may have): its colliders' poses go to physics before the
  // next step. Called by the object's pose setters for objects with colliders that are on.
  void moved(const GameObject& object) {
    for (std::uint32_t i = object.physicsEntry_; i != GameObject::kNoPhysicsEntry; i = posed_[i].nextOfObject)
      movedSince_[i >> 6] |= std::uint64_t{1} << (i & 63);
  }

 private:
  // The velocity of the next launch at the given speed.
  Vec3 nextLaunch(float speed);
  // A collider that is on, with its object and the next entry of the same object's colliders;
  // the rotation and scale physics holds for it and the object's rotation when last sent; a
  // position equal (==) to the one physics holds, kept so the step need not ask for it; and
  // whether a turn about the vertical axis leaves its shape where it was (an upright capsule
  // or a sphere centred on that axis).
  struct Posed {
    GameObject* object;
    Collider* collider;
    std::uint32_t nextOfObject;
    Quat heldRotation;
    Quat ownRotation;
    Vec3 heldScale;
    Vec3 heldPosition;
    bool turnsFreely;
  };
  void listPosed(Collider& c);
  void unlistPosed(Collider& c);
  // The rotation to send with entry e's pose: the one physics holds when the change is only
  // a turn that leaves the shape in place, so physics need not place the shape anew.
  Quat rotationToSend(Posed& e, Vec3 position, Quat rotation, Vec3 scale) const;
  static void sent(Posed& e, Vec3 position, Quat sentRotation, Quat ownRotation, Vec3 scale);

  std::unique_ptr<physics::PhysicsWorld> physics_;
  std::uint32_t launches_ = 0;
  Vec3 launchDirection_{0, 0, 1};
  // The bit of Component::contacts_ for a kind of report.
  static std::uint8_t contactBit(physics::ContactKind kind);
  // Delivers one report to the components of self's object, in order, while stillInContact
  // holds before each component that takes that kind.
  template <class StillInContact>
  void deliver(const physics::ContactEvent& e, std::uint8_t kind, Collider& self, Collider& other,
               const StillInContact& stillInContact);

  ProxyTable<Collider> byProxy_;
  // Removes entry i from the chain of its object's entries; at names the entry that takes
  // its place in the chain (kNoPhysicsEntry to drop it).
  void relink(std::uint32_t i, std::uint32_t at);
  void setMoved(std::uint32_t i, bool on);

  std::vector<Posed> posed_;  // in no particular order: the poses sent do not depend on it
  // One bit per entry of posed_: its object moved since its pose last went to physics.
  std::vector<std::uint64_t> movedSince_;
  std::vector<physics::ContactEvent> events_;
  std::uint64_t removals_ = 0;  // colliders removed so far, so a report can tell none went
};

}  // namespace engine
