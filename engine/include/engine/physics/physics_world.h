// Collision detection, contact reports and a minimal rigid-body step.
//
// The world knows nothing of scene objects. Its owner creates one proxy per collider,
// pushes each collider's world pose before every step and reads dynamic bodies'
// positions back after it.
//
// What a step does, in order:
//   1. Dynamic bodies integrate gravity into their velocity and move by it.
//   2. Candidate pairs come from a uniform grid over the ground plane (x, z).
//   3. Solid dynamic bodies are pushed out of the ground plane and out of every solid they
//      penetrate: static and kinematic solids push them the whole way and have the last
//      word; two dynamic bodies share the correction (and stop each other's fall, not a
//      sideways flight), and what a dense crowd cannot resolve in one step is worked off
//      over the next. A surface a body can stand on
//      (facing within 60 degrees of up) lifts it straight up, so it does not creep off
//      edges. A push that stops a fall clears the velocity; velocity never turns
//      sideways, so bodies do not slide. Only the ground can bounce a body, and only one
//      given a bounce; it then leaves the ground straight up.
//   4. Contacts are compared with the previous step's and reported.
//
// The work of a step follows what moves. A moving proxy's candidate pairs are kept while it
// stays inside its bounds widened by a margin, and a change of the proxies finds pairs again
// for the changed ones only; a pair whose two sides have not moved keeps its distance; a
// dynamic body that has rested for a few steps sleeps (it neither falls nor is pushed, and a
// step does not look at it) until a moving solid comes near it, it is moved, or the ground,
// gravity or the step length change; a solid body also wakes when the statics or the
// proxies change (a dynamic trigger rests on the ground plane alone, so those leave it be). A
// pair whose two sides rest (statics and sleepers) is set aside with its contact until a side
// stirs, so a step's walks follow the pairs that can change. A pair's query at a point of the
// step (a push-out pass, the report) whose two shapes stand as they did at that point of the last
// step, bit for bit, gives the last answer again: resting piles repeat their steps.
//
// Reports of one step are sorted by the lower proxy id of the pair, then by the higher
// one; ContactEvent::a is always the lower id. If a pair changes between trigger and
// solid contact in one step, its trigger end comes before its new begin.
//
// Disabled proxies are inert: they do not move, push or report.
// Dynamic triggers fall and rest on the ground plane but pass through solids.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/math.h"

namespace engine::physics {

enum class Shape : std::uint8_t { Box, Sphere, Capsule };

// None: a static collider without a body.
enum class BodyType : std::uint8_t { None, Kinematic, Dynamic };

struct ColliderDesc {
  Shape shape = Shape::Box;
  Vec3 center{};        // local offset of the shape in its object's space
  Vec3 size{1, 1, 1};   // box: full extents in local space
  float radius = 0.5f;  // sphere, capsule
  float height = 2.0f;  // capsule: full height along local y, including the caps
  bool isTrigger = false;
};

using ProxyId = std::uint32_t;

enum class ContactKind : std::uint8_t { TriggerBegin, TriggerStay, TriggerEnd, CollisionBegin };

// One report per pair and step; the owner forwards it to both sides. a < b.
struct ContactEvent {
  ContactKind kind;
  ProxyId a;
  ProxyId b;
  bool operator==(const ContactEvent&) const = default;
};

// Solid shapes closer than this count as touching, so a body pushed to rest against a
// wall or standing on a box stays in contact instead of flickering.
inline constexpr float kContactTolerance = 0.01f;
// Trigger volumes closer than this count as overlapping, so surfaces that lie flush
// against each other (a pad level with the ground) do not flicker with rounding.
inline constexpr float kTriggerTolerance = 0.001f;

// Every operation that names a proxy throws std::invalid_argument for an id that is not
// (or no longer) in the world; descriptions, poses and step lengths are checked likewise.
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(PhysicsWorld&&) noexcept;
  PhysicsWorld& operator=(PhysicsWorld&&) noexcept;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Ids start at 1 and are never reused. A new proxy sits at the origin, unrotated,
  // unscaled and enabled.
  ProxyId add(const ColliderDesc& desc, BodyType body);
  // Its contacts end without end reports.
  void remove(ProxyId id);
  bool contains(ProxyId id) const;
  std::size_t size() const;

  void setDesc(ProxyId id, const ColliderDesc& desc);
  const ColliderDesc& desc(ProxyId id) const;

  // Off: its contacts end without end reports and its velocity is cleared.
  // On again: contacts begin anew with begin reports.
  void setEnabled(ProxyId id, bool on);
  bool enabled(ProxyId id) const;

  // Leaving Dynamic clears the velocity, so physics stops moving the body.
  void setBodyType(ProxyId id, BodyType body);
  BodyType bodyType(ProxyId id) const;

  // The object's world pose; teleports without sweeping. Scale scales the shape: box
  // size and center per axis, sphere radius by the largest |scale| component, capsule
  // radius by max(|sx|, |sz|) and height by |sy|. The velocity is kept.
  void setPose(ProxyId id, const Vec3& position, const Quat& rotation, const Vec3& scale);
  // The pose position, moved by the step for dynamic bodies.
  Vec3 position(ProxyId id) const;
  Vec3 velocity(ProxyId id) const;
  // A dynamic body's velocity (a launch); other bodies have none, and keep none.
  void setVelocity(ProxyId id, Vec3 v);
  // Restitution of a dynamic body against the ground plane, 0 to 1: the share of its falling
  // speed it leaves the ground with, straight up. A rebound too slow to matter ends in rest.
  void setBounce(ProxyId id, float bounce);
  float bounce(ProxyId id) const;

  // An infinite horizontal plane that holds up dynamic bodies (default y = 0);
  // nullopt removes it. It is not a proxy and gives no reports.
  void setGroundHeight(std::optional<float> y);
  std::optional<float> groundHeight() const;
  void setGravity(Vec3 g);  // default (0, -9.81, 0)
  Vec3 gravity() const;

  // Advances by dt seconds (>= 0) and appends this step's reports to out.
  void step(float dt, std::vector<ContactEvent>& out);
  // The dynamic bodies whose position the last step changed; the view holds until the next step.
  std::span<const ProxyId> movedBodies() const;
  // A dynamic body at rest sleeps: it stays where it is, and its contacts stand as they were,
  // until something moves near it, it is moved, or the world around it changes.
  bool asleep(ProxyId id) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::physics
