// The autoplay bot: plays the campus through the inputs a player has, the joystick (raw
// touches) and taps on screen elements, and reads the world to decide what to do next. It
// pranks victims and students, collects the instruments they drop and the money lying about,
// sells at the selling area, buys the speed-ups, the bodyguard and the upgrades, and pays
// into every zone in turn, walking paths on the walkable grid.
#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/handle.h"
#include "engine/registry.h"
#include "native/bought_zones.h"
#include "native/scenario_joystick.h"
#include "native/scenario_session.h"

namespace native {

class Autoplay {
 public:
  // Told of every purchase the bot makes besides zones ("speed-up", "bodyguard", ...).
  using Report = std::function<void(const std::string& what)>;

  // Needs the campus loaded in the session: a PlayerController, a joystick and the zone pads.
  // Throws ScenarioError when the scene lacks them.
  Autoplay(Session& session, Report report);

  // Plays until zone `zone` (2..13) is bought or the game clock passes `deadline` seconds.
  // True when the zone is bought.
  bool playUntil(int zone, double deadline);

  int pranks() const { return pranks_; }

 private:
  // One decision and the frames it takes (at least one).
  void act(int lastZone);
  bool buyZone(int zone);
  bool buyExtras(int balance);
  bool visitShop();
  bool sell();
  bool collectNearest(const char* const* tags, float maxDistance);
  bool prank();

  WalkResult walkTo(engine::ObjectRef target, double timeout, float radius, const std::function<bool()>& arrived = {});
  // Runs frames until `done` holds or `seconds` pass; true when it held.
  bool waitFor(double seconds, const std::function<bool()>& done);
  bool tap(engine::ObjectRef element);

  engine::Component* controller() const;
  // The one component of a type in the scene, found once and kept by handle.
  engine::Component* single(std::string_view type) const;
  // Fields by name, looked up once per class: the bot reads some on every frame.
  const engine::FieldInfo* fieldOf(const engine::Component& c, std::string_view name) const;
  int intField(const engine::Component* c, std::string_view name, int fallback = 0) const;
  bool boolField(const engine::Component* c, std::string_view name) const;
  engine::ObjectRef refField(const engine::Component* c, std::string_view name) const;
  int controllerInt(const char* field) const;
  engine::ObjectRef controllerRef(const char* field) const;
  bool zoneBought(int zone) const;
  bool resting(engine::ObjectRef o) const;
  void restFor(engine::ObjectRef o, double seconds);
  float distanceTo(engine::ObjectRef o) const;
  // The walking distance to an object on the walkable grid, or nullopt when it cannot be reached.
  std::optional<float> pathLength(engine::ObjectRef o) const;
  // The candidate nearest along the grid within maxLength (its length in `length`), or null.
  engine::ObjectRef nearest(const std::vector<engine::ObjectRef>& candidates, float maxLength, float& length) const;
  engine::ObjectRef player() const;
  // Time allowed for a walk of that length at the player's speed, with room to spare.
  double walkTime(float length) const;
  // The joystick driver, made once (finding the joystick scans the scene) and made again only
  // when what it found is gone. Released between walks, as a new one would be.
  JoystickDriver& stick() const;

  Session& session_;
  Report report_;
  bool onGrid_ = false;  // the scene has a walkable grid
  struct Found {
    engine::ObjectRef object;
    std::uint32_t slot = 0;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using FieldsByName = std::unordered_map<std::string, const engine::FieldInfo*, NameHash, std::equal_to<>>;
  mutable std::unordered_map<std::string, Found, NameHash, std::equal_to<>> singles_;
  mutable std::unordered_map<const engine::ClassInfo*, FieldsByName> fields_;
  mutable std::optional<JoystickDriver> stick_;
  mutable BoughtZones bought_;
  double deadline_ = 0;
  int pranks_ = 0;
  int prankKind_ = 0;
  // Objects the bot leaves alone until a time: pranked characters, things it could not reach.
  std::map<std::pair<std::uint32_t, std::uint32_t>, double> resting_;
};

}  // namespace native
