// Walkable regions, obstacles and navigation agents as scene components, and the bridge that
// builds the walkable grid from them and moves the agents every frame.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/nav/local_avoidance.h"
#include "engine/nav/nav_grid.h"
#include "engine/registry.h"

namespace engine {

// A walkable rectangle on the ground, centred on its object, `size` wide in x and z
// (scaled by the object's scale, turned by its heading).
class NavRegion : public Component {
  CAPER_COMPONENT(NavRegion)
  Vec2 size{10, 10};
  int area = 0;

  void wake() override;
  void onDestroy() override;
  nav::WalkableRegion region() const;
};

// A footprint the crowd cannot walk through. Static obstacles are part of the grid; carving
// ones (a zone's border) block their cells while they are on and free them when they go.
// A zero size takes the footprint of the object's box collider.
class NavObstacle : public Component {
  CAPER_COMPONENT(NavObstacle)
  Vec2 size{0, 0};
  bool carve = false;

  void wake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  nav::Footprint footprint() const;

 private:
  friend class NavigationBridge;
  std::optional<nav::CarverId> carver_;
};

class NavAgent : public Component {
  CAPER_COMPONENT(NavAgent)
  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 120.0f;
  float stoppingDistance = 0.0f;
  // Local avoidance: with it on, the agent keeps `radius` of personal space from the other
  // avoiding agents and from NavKeepClear bodies, giving way as people in a crowd do.
  bool avoidance = false;
  float radius = 0.35f;

  void wake() override;
  void onEnable() override;
  void onDestroy() override;
  // Computes the path at once, so hasPath answers in the same frame.
  bool setDestination(Vec3 target);
  bool hasPath() const { return mover_.hasPath(); }
  void resetPath() { mover_.resetPath(); }
  Vec3 destination() const { return mover_.destination(); }
  Vec3 velocity() const { return mover_.velocity(); }

 private:
  friend class NavigationBridge;
  nav::AgentMover mover_;
  // The last rotation read and its heading, and the last heading written and its rotation: an
  // agent walking straight or standing keeps them, so they are not worked out again each frame.
  // Matched bit for bit, so the rotation written is exactly what working it out would give.
  // The rotation for a heading, and the same normalised (as an object without a parent holds it).
  struct Turn {
    Quat rotation, normalized;
  };
  float headingOf(Quat rotation);
  const Turn& rotationFor(float heading);
  bool headingKnown_ = false, rotationKnown_ = false;
  Quat headingFrom_;
  float headingRead_ = 0.0f;
  float headingTo_ = 0.0f;
  Turn rotationTo_;
  bool hadDestination_ = false;
  Vec3 lastDestination_{};
};

// A moving body that avoiding agents keep clear of (the player). It is never pushed itself.
class NavKeepClear : public Component {
  CAPER_COMPONENT(NavKeepClear)
  float radius = 0.4f;

  void wake() override;
  void onDestroy() override;
};

class NavigationBridge {
 public:
  explicit NavigationBridge(World& world);
  ~NavigationBridge();
  NavigationBridge(const NavigationBridge&) = delete;
  NavigationBridge& operator=(const NavigationBridge&) = delete;

  // The walkable grid, rebuilt first if regions or static obstacles changed.
  const nav::NavGrid& grid();
  bool samplePosition(Vec3 p, float maxDistance, int areaMask, Vec3& out);
  bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& path);
  float cellSize = 0.25f;
  // Obstacles grow by this much, so agents keep their body clear of walls.
  float agentRadius = 0.3f;

  void regionsChanged() { dirty_ = true; }
  // A region or static obstacle woke: the grid changes unless it was built with it already (a
  // scene loaded ahead builds its grid before it wakes).
  void regionWoke(const Component& c);
  void addCarver(NavObstacle& o);
  void removeCarver(NavObstacle& o);
  void addAgent(NavAgent& a);
  void removeAgent(NavAgent& a);
  void addKeepClear(NavKeepClear& k);
  void removeKeepClear(NavKeepClear& k);
  void moveAgents(float dt);

 private:
  World& world_;
  std::unique_ptr<nav::NavGrid> grid_;
  bool dirty_ = true;
  std::vector<const Component*> builtFrom_;  // the regions and obstacles in the grid, sorted
  std::vector<NavObstacle*> carvers_;
  std::vector<NavAgent*> agents_;
  std::vector<NavKeepClear*> keepClear_;
  nav::LocalAvoidance avoidance_;
  // Scratch for avoidance: the bodies of this frame and the agent behind each pushable one.
  std::vector<nav::AvoidanceBody> bodies_;
  std::vector<NavAgent*> bodyAgents_;
  std::vector<Vec3> pushes_;

  void keepAgentsApart(const nav::NavGrid& g);
};

}  // namespace engine
