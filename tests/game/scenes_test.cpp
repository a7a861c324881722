// The game's two scenes as shipped: the loading screen hands over to the campus, and the
// campus is wired so that every component finds what it needs, the zones open one after
// another, and the money loop (prank, collect, sell, buy) works on its real geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/nav_components.h"
#include "engine/physics_components.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "engine/ui/elements.h"
#include "engine/ui/ui_system.h"
#include "native/scenario_joystick.h"
#include "native/scenario_session.h"
#include "player/PlayerController.h"
#include "world/ItemController.h"
#include "world/UnlockAreaScripts.h"
#include "support/test_world.h"

namespace {

using engine::ObjectRef;
using engine::Vec3;
using testing_support::TestWorld;

constexpr int kFirstZone = 2, kLastZone = 13;
const std::map<int, int> kZonePrices = {{2, 100},  {3, 200},  {4, 400},   {5, 800},   {6, 1000},  {7, 1600},
                                        {8, 3200}, {9, 5000}, {10, 5000}, {11, 6000}, {12, 7000}, {13, 8000}};
const Vec3 kPlayerStart{-9, 0, 1};

std::string sceneFile(const std::string& name) { return std::string(CAPER_SOURCE_DIR) + "/scenes/" + name + ".json"; }

std::string readScene(const std::string& name) {
  std::ifstream in(sceneFile(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + sceneFile(name));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Debug log lines in which a component says its scene left something out, or an animator
// was asked for a parameter the scene did not declare.
std::vector<std::string> complaints(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.find(": missing ") != std::string::npos || l.rfind("Animator on ", 0) == 0 ||
        l.find("names no object") != std::string::npos || l.find("holds no templates") != std::string::npos)
      out.push_back(l);
  return out;
}

std::string zoneKey(int zone) { return "LockedZone" + std::to_string(zone); }
std::string anchorName(int zone) {
  return zone == 2 ? "Zon2UnlockAreaPos" : "Zone" + std::to_string(zone) + "UnlockAreaPos";
}

// The campus loaded into a fresh world, with saved progress put in the store first.
struct Campus {
  explicit Campus(const std::map<std::string, int>& saved = {}, std::uint64_t seed = 7) : t(seed) {
    for (auto& [key, value] : saved) t.services.store.setInt(key, value);
    std::vector<std::string> errors = t.load(readScene("campus"), sceneFile("campus"));
    loaded = errors.empty();
    for (auto& e : errors) ADD_FAILURE() << e;
  }
  ObjectRef named(const std::string& name) const { return t.world.findByName(name); }
  game::PlayerController& controller() {
    auto* pc = t.world.findComponent<game::PlayerController>();
    if (!pc) throw std::logic_error("the campus has no PlayerController");
    return *pc;
  }
  bool reachable(Vec3 from, Vec3 to) {
    std::vector<Vec3> path;
    return t.world.navigation().findPath(from, to, path);
  }
  // Puts the player's character somewhere at once, as the physics will see it next step.
  void place(Vec3 at) { named("Player").get()->setPosition(at); }

  TestWorld t;
  bool loaded = false;
};

std::map<std::string, int> boughtUpTo(int lastZone) {
  std::map<std::string, int> saved;
  for (int z = kFirstZone; z <= lastZone; ++z) saved[zoneKey(z)] = 1;
  return saved;
}

TEST(ScenesTest, BothScenesPassTheSceneCheck) {
  for (const char* name : {"loading", "campus"}) {
    std::vector<std::string> errors = engine::checkScene(readScene(name), sceneFile(name));
    EXPECT_TRUE(errors.empty()) << name << ": " << errors.size() << " errors, the first: " << errors.front();
  }
}

TEST(ScenesTest, LoadingScreenFillsItsBarThenAsksForTheCampus) {
  TestWorld t;
  std::vector<std::string> errors = t.load(readScene("loading"), sceneFile("loading"));
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(t.world.sceneIndex, 0);
  ASSERT_NE(engine::Camera::main(t.world), nullptr);

  int frames = 0;
  while (!t.world.pendingSceneLoad() && frames < 200) {
    t.frames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 51);
  EXPECT_EQ(t.world.pendingSceneLoad(), 1);
  auto* bar = t.world.findByName("LoadingBar").getComponent<engine::Image>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->fillAmount(), 1.0f);
  EXPECT_TRUE(complaints(t.services.log.lines()).empty());
}

// Fresh, and with everything bought (so every area, and every component inside one, starts).
TEST(CampusTest, EveryComponentFindsWhatItNeeds) {
  std::map<std::string, int> everything = boughtUpTo(kLastZone);
  everything["active"] = 1;
  everything["pantactive"] = 1;
  for (const auto& saved : {std::map<std::string, int>{}, everything}) {
    SCOPED_TRACE(saved.empty() ? "fresh store" : "everything bought");
    Campus c(saved);
    ASSERT_TRUE(c.loaded);
    EXPECT_EQ(c.t.world.sceneIndex, 1);
    c.t.seconds(4);
    for (const std::string& line : complaints(c.t.services.log.lines())) ADD_FAILURE() << line;

    game::PlayerController& pc = c.controller();
    ASSERT_GE(pc.Instrument.size(), 3u);
    for (ObjectRef kind : pc.Instrument) {
      engine::GameObject* o = kind.get();
      ASSERT_NE(o, nullptr);
      EXPECT_TRUE(o->isTemplate()) << o->name();
      EXPECT_EQ(o->tag(), "instrument");
      auto* collider = o->getComponent<engine::Collider>();
      ASSERT_NE(collider, nullptr) << o->name();
      EXPECT_FALSE(collider->isTrigger) << o->name();
      ASSERT_NE(o->getComponent<engine::Rigidbody>(), nullptr) << o->name();
      EXPECT_FALSE(o->getComponent<engine::Rigidbody>()->isKinematic) << o->name();
    }
    // The templates copied for payments and sales' effects touch nothing.
    for (ObjectRef effect : {pc.DollerPrefabs, pc.BubbleFX}) {
      ASSERT_TRUE(effect.get() && effect.get()->isTemplate());
      EXPECT_EQ(effect.get()->getComponent<engine::Collider>(), nullptr) << effect.get()->name();
      EXPECT_EQ(effect.get()->tag(), "Untagged") << effect.get()->name();
    }
  }
}

// Every single reference of the player controller names something live; of its lists only
// the instrument kinds must hold anything.
TEST(CampusTest, EveryPlayerControllerReferenceIsSet) {
  Campus c;
  ASSERT_TRUE(c.loaded);
  c.t.frames(2);
  game::PlayerController& pc = c.controller();
  const engine::ClassInfo* info = engine::Registry::instance().of(pc);
  ASSERT_NE(info, nullptr);
  int references = 0;
  for (const engine::FieldInfo& f : info->fields) {
    if (!f.isReference || f.expected.rfind("an array", 0) == 0) continue;
    ++references;
    std::vector<engine::RefTarget> targets = f.targets(pc);
    ASSERT_EQ(targets.size(), 1u) << f.name;
    EXPECT_TRUE(targets[0].object.alive()) << f.name << " names nothing live";
    if (f.expected.find("@id.Type") != std::string::npos) {
      EXPECT_NE(targets[0].component, nullptr) << f.name;
    }
  }
  EXPECT_GE(references, 80) << "the loop saw the labels, zones, anchors, panels, buttons and sounds";
}

TEST(CampusTest, TwelvePadsWithTheirPricesAnchorsAndBorders) {
  Campus c;
  ASSERT_TRUE(c.loaded);
  c.t.frames(2);
  game::PlayerController& pc = c.controller();
  for (int zone = kFirstZone; zone <= kLastZone; ++zone) {
    SCOPED_TRACE("zone " + std::to_string(zone));
    std::vector<ObjectRef> pads = c.t.world.findWithTag("zone" + std::to_string(zone));
    ASSERT_EQ(pads.size(), 1u);
    engine::GameObject& pad = *pads[0].get();
    auto* trigger = pad.getComponent<engine::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);
    EXPECT_EQ(trigger->shape, "box");
    EXPECT_NEAR(trigger->size.x, 2.5f, 0.3f);
    EXPECT_NEAR(trigger->size.z, 2.5f, 0.3f);
    EXPECT_LE(pad.position().y - trigger->size.y / 2, 0.01f) << "the pad must reach down to the ground";

    auto* price = c.named("Zone" + std::to_string(zone) + "AmountText").getComponent<engine::RichTextLabel>();
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->text(), std::to_string(kZonePrices.at(zone)) + "$");
    EXPECT_EQ(engine::canvasOf(*price->objectRef().get()), nullptr) << "the price floats in the world";

    ObjectRef anchor = c.named(anchorName(zone));
    ASSERT_TRUE(anchor.alive());
    Vec3 d = anchor.position() - pad.position();
    EXPECT_LT(std::hypot(d.x, d.z), 0.1f);

    // The border: a solid box carved out of the walkable ground, right behind the pad.
    ObjectRef border = c.named("Zone" + std::to_string(zone) + "Border");
    ASSERT_TRUE(border.alive());
    auto* wall = border.getComponent<engine::Collider>();
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(wall->isTrigger);
    ASSERT_NE(border.getComponent<engine::NavObstacle>(), nullptr);
    EXPECT_TRUE(border.getComponent<engine::NavObstacle>()->carve);
    EXPECT_GE(std::max(wall->size.x, wall->size.z), 8.0f);
    Vec3 gap = border.position() - pad.position();
    EXPECT_LT(std::hypot(gap.x, gap.z), 4.0f);

    // The area hides until bought; zone 2's rests at its own large scale.
    ObjectRef area = c.named("Zone" + std::to_string(zone) + "Area");
    EXPECT_FALSE(area.get()->activeSelf());
    Vec3 s = area.get()->localScale();
    if (zone == 2) {
      EXPECT_NEAR(s.x, 24.727f, 1e-3f);
      EXPECT_NEAR(s.y, 9.8983f, 1e-3f);
      EXPECT_NEAR(s.z, 21.50892f, 1e-3f);
    } else {
      EXPECT_EQ(s, (Vec3{1, 1, 1}));
    }
  }
  EXPECT_EQ(pc.Zon2UnlockAreaPos, c.named("Zon2UnlockAreaPos"));
}

TEST(CampusTest, CrowdSpawnRectangleLiesOnWalkableGround) {
  Campus c;
  ASSERT_TRUE(c.loaded);
  c.t.frames(1);
  engine::Random random(11);
  for (int i = 0; i < 20; ++i) {
    Vec3 p{random.range(-20.0f, 1.5f), 0, random.range(-1.0f, 15.0f)};
    Vec3 hit;
    EXPECT_TRUE(c.t.world.navigation().samplePosition(p, 0.5f, -1, hit)) << p.x << ", " << p.z;
  }
  // And the spawner makes its wanderers there, who then find places to walk to.
  c.t.seconds(20);
  std::vector<engine::NavAgent*> agents = c.t.world.findComponents<engine::NavAgent>();
  int wanderers = 0;
  for (engine::NavAgent* a : agents)
    if (a->object().name() == "Wanderer") ++wanderers;
  EXPECT_EQ(wanderers, 6);
}

// With zones 2 .. N-1 bought, zone N's pad can be walked to from the start and zone N+1's
// cannot: the borders alone decide how far the player gets.
TEST(CampusTest, EachPurchaseOpensTheWayToTheNextPadOnly) {
  for (int zone = kFirstZone; zone <= kLastZone; ++zone) {
    SCOPED_TRACE("zones bought before " + std::to_string(zone));
    Campus c(boughtUpTo(zone - 1));
    ASSERT_TRUE(c.loaded);
    c.t.frames(2);
    EXPECT_TRUE(c.reachable(kPlayerStart, c.named(anchorName(zone)).position()));
    if (zone < kLastZone) {
      EXPECT_FALSE(c.reachable(kPlayerStart, c.named(anchorName(zone + 1)).position()));
    }
    if (zone > kFirstZone) {
      EXPECT_TRUE(c.named("Zone" + std::to_string(zone - 1) + "Area").get()->activeInHierarchy());
    }
  }
}

TEST(CampusTest, HudButtonsReachTheirOperationsAndLocksCoverUnboughtPranks) {
  using Outcome = engine::UiSystem::TapOutcome;
  Campus c;
  ASSERT_TRUE(c.loaded);
  c.t.frames(2);
  engine::UiSystem& ui = c.t.world.ui();
  game::PlayerController& pc = c.controller();

  // The option panel as a touch of a victim shows it.
  c.named("OptionPanel").get()->setActive(true);
  c.t.frames(1);
  EXPECT_EQ(ui.tapElement(c.named("Slap_BTN")), Outcome::Tapped);
  EXPECT_EQ(pc.setAnimationIndex, 1);
  c.t.seconds(1);
  EXPECT_EQ(pc.setAnimationIndex, 0);
  EXPECT_FALSE(c.named("OptionPanel").get()->activeSelf()) << "a prank closes the panel";
  c.named("OptionPanel").get()->setActive(true);
  c.t.frames(1);
  EXPECT_EQ(ui.tapElement(c.named("Wedgie_BTN")), Outcome::Covered) << "the lock is on top";
  EXPECT_EQ(ui.tapElement(c.named("Pant_Pull_BTN")), Outcome::Covered);
  EXPECT_EQ(pc.setAnimationIndex, 0);

  // Buying the wedgie in the shop takes the lock off.
  pc.CurrentdollerValue = 450;
  c.named("UpgradePanel").get()->setActive(true);
  c.t.frames(1);
  EXPECT_EQ(ui.tapElement(c.named("WedgieLock_BTN")), Outcome::Tapped);
  EXPECT_EQ(c.t.services.store.getInt("active"), 1);
  EXPECT_EQ(pc.CurrentdollerValue, 150);
  c.t.frames(1);
  EXPECT_FALSE(c.named("WedgieLock_BTN").get()->activeSelf()) << "bought once, the buy button goes";
  EXPECT_EQ(c.named("wedgie_Button_Txt").getComponent<engine::TextLabel>()->text(), "Unlocked");
  EXPECT_EQ(ui.tapElement(c.named("UpgradeCloseBtn")), Outcome::Tapped);
  EXPECT_FALSE(c.named("UpgradePanel").get()->activeSelf());
  c.named("OptionPanel").get()->setActive(true);
  c.t.frames(1);
  EXPECT_EQ(ui.tapElement(c.named("Wedgie_BTN")), Outcome::Tapped);
  EXPECT_EQ(pc.setAnimationIndex, 3);

  // The speed-up and the bodyguard sit on the screen and sell.
  pc.CurrentdollerValue = 400;
  EXPECT_EQ(ui.tapElement(c.named("SpeedUpBtn")), Outcome::Tapped);
  EXPECT_EQ(ui.tapElement(c.named("BodyguardBtn")), Outcome::Tapped);
  EXPECT_EQ(pc.CurrentdollerValue, 0);
  EXPECT_TRUE(c.named("BodyGuard").get()->activeSelf());
  c.t.frames(1);
  EXPECT_EQ(c.named("speedButton_Txt").getComponent<engine::TextLabel>()->text(), "$200");
  EXPECT_EQ(c.named("bodyguard_Button_Txt").getComponent<engine::TextLabel>()->text(), "Max");
  c.t.seconds(1);
  for (const std::string& line : complaints(c.t.services.log.lines())) ADD_FAILURE() << line;
}

// Each unlock pad, paid in full by a player standing on it, shows its area (with money in it)
// and then takes no more contacts.
TEST(CampusTest, UnlockPadsOpenTheirAreasWhenPaid) {
  Campus c(boughtUpTo(kLastZone));
  ASSERT_TRUE(c.loaded);
  c.t.frames(2);
  std::vector<game::UnlockAreaScripts*> pads = c.t.world.findComponents<game::UnlockAreaScripts>();
  ASSERT_GE(pads.size(), 2u);
  game::PlayerController& pc = c.controller();
  for (game::UnlockAreaScripts* pad : pads) {
    SCOPED_TRACE(pad->object().name());
    const int price = pad->UnlockAmmountValue;
    EXPECT_GT(price, 0);
    ObjectRef area = c.named(engine::readField(*pad, "UnlockArea").get<std::string>());
    ASSERT_TRUE(area.alive());
    EXPECT_FALSE(area.get()->activeInHierarchy());
    pc.CurrentdollerValue = price + 50;
    c.place(pad->object().position());
    c.t.seconds(0.11 * price / 10 + 1);
    EXPECT_EQ(pc.CurrentdollerValue, 50);
    EXPECT_TRUE(area.get()->activeInHierarchy());
    EXPECT_FALSE(pad->getComponent<engine::Collider>()->enabled()) << "a paid pad takes no more contacts";
    int money = 0;
    for (ObjectRef child : area.get()->children()) {
      const std::string& tag = child.get()->tag();
      if (tag == "doller" || tag == "doller2") ++money;
    }
    EXPECT_GE(money, 3) << "the area is worth opening";
  }
}

// Every money object, lost item and character (and each victim's set position) lies where the
// player can walk up to it: clear of every solid, close to walkable ground that connects to
// the start.
TEST(CampusTest, EveryPickupAndCharacterCanBeWalkedTo) {
  Campus c(boughtUpTo(kLastZone));
  ASSERT_TRUE(c.loaded);
  for (game::UnlockAreaScripts* pad : c.t.world.findComponents<game::UnlockAreaScripts>()) pad->UnlockAmmountValue = 0;
  c.t.frames(2);
  std::vector<std::pair<std::string, ObjectRef>> spots;
  for (const char* tag : {"doller", "doller2", "cw", "cwatch", "cm", "ai", "std_ai", "urinMan"})
    for (ObjectRef o : c.t.world.findWithTag(tag)) spots.emplace_back(tag, o);
  for (ObjectRef o : c.t.world.objects())
    if (o.get()->name().find("SetPosition") != std::string::npos) spots.emplace_back("set position", o);
  EXPECT_GT(spots.size(), 150u);
  for (const auto& [what, o] : spots) {
    Vec3 p = o.position();
    std::vector<Vec3> path;
    ASSERT_TRUE(c.t.world.navigation().findPath(kPlayerStart, {p.x, 0, p.z}, path)) << what << " " << o.get()->name();
    const float gap = std::hypot(path.back().x - p.x, path.back().z - p.z);
    EXPECT_LT(gap, 0.7f) << what << " at " << p.x << ", " << p.z << " lies " << gap << " m from where the player can stand";
  }
}

// The lost items: more of each kind than the largest task target (wallets up to 79, mobiles
// up to 119, watches up to 149), each a distinct spot, in the plaza and every room so that
// they open with the zones, and lying still where they were put.
TEST(CampusTest, EnoughLostItemsOfEachKindLieInThePlazaAndEveryRoom) {
  Campus c(boughtUpTo(kLastZone));
  ASSERT_TRUE(c.loaded);
  c.t.frames(2);
  // The room an object belongs to: the zone whose area holds it, or 1 for the plaza.
  auto roomOf = [&](ObjectRef o) {
    for (ObjectRef up = o.get()->parent(); up.alive(); up = up.get()->parent())
      for (int zone = kFirstZone; zone <= kLastZone; ++zone)
        if (up.get()->name() == "Zone" + std::to_string(zone) + "Area") return zone;
    return 1;
  };
  // Each room's floor: the walkable region the room's items must lie on.
  std::map<int, std::pair<Vec3, engine::Vec2>> floors;
  for (engine::NavRegion* r : c.t.world.findComponents<engine::NavRegion>()) {
    const Vec3 at = r->object().position();
    for (int zone = kFirstZone; zone <= kLastZone; ++zone) {
      const Vec3 centre = c.named("Zone" + std::to_string(zone) + "Area").position();
      if (std::hypot(centre.x - at.x, centre.z - at.z) < 0.01f) floors[zone] = {at, r->size};
    }
    if (std::fabs(kPlayerStart.x - at.x) < r->size.x / 2 && std::fabs(kPlayerStart.z - at.z) < r->size.y / 2)
      floors[1] = {at, r->size};
  }
  ASSERT_EQ(floors.size(), 13u);

  const std::map<std::string, int> largestTarget = {{"cw", 79}, {"cm", 119}, {"cwatch", 149}};
  std::vector<Vec3> spots;
  std::map<int, std::map<std::string, int>> perRoom;
  std::map<std::string, std::vector<std::pair<ObjectRef, float>>> heights;
  for (const auto& [tag, target] : largestTarget) {
    std::vector<ObjectRef> items = c.t.world.findWithTag(tag);
    EXPECT_GE(items.size(), static_cast<std::size_t>(target)) << tag;
    for (ObjectRef o : items) {
      SCOPED_TRACE(tag + " " + o.get()->name());
      ASSERT_NE(o.getComponent<game::ItemController>(), nullptr);
      auto* trigger = o.getComponent<engine::Collider>();
      ASSERT_NE(trigger, nullptr);
      EXPECT_TRUE(trigger->isTrigger);
      ASSERT_NE(o.getComponent<engine::Rigidbody>(), nullptr);
      const Vec3 p = o.position();
      for (const Vec3& q : spots) ASSERT_GT(std::hypot(p.x - q.x, p.z - q.z), 1.0f) << "two items on one spot";
      spots.push_back(p);
      const int room = roomOf(o);
      const auto& [centre, size] = floors.at(room);
      EXPECT_LT(std::fabs(p.x - centre.x), size.x / 2) << "room " << room;
      EXPECT_LT(std::fabs(p.z - centre.z), size.y / 2) << "room " << room;
      ++perRoom[room][tag];
      heights[tag].emplace_back(o, p.y);
    }
  }
  for (int room = 1; room <= kLastZone; ++room)
    for (const auto& [tag, target] : largestTarget) EXPECT_GE(perRoom[room][tag], 2) << tag << " in room " << room;
  // Resting bodies: nothing falls or drifts once the physics runs.
  c.t.seconds(2);
  for (const auto& [tag, list] : heights)
    for (const auto& [o, y] : list) EXPECT_NEAR(o.position().y, y, 0.01f) << tag << " " << o.get()->name();
}

// Every static solid (walls, borders, furniture, counters) is also cut out of the walkable
// ground, and so are the low pieces the player brushes through (chairs, benches, stools), so
// the crowd walks round the furniture instead of into it.
TEST(CampusTest, EveryPieceOfFurnitureIsCutOutOfTheWalkableGround) {
  Campus c(boughtUpTo(kLastZone - 1));
  ASSERT_TRUE(c.loaded);
  c.t.frames(2);
  int solids = 0;
  for (engine::Collider* col : c.t.world.findComponents<engine::Collider>()) {
    engine::GameObject& o = col->object();
    if (col->isTrigger || o.getComponent<engine::Rigidbody>() || !o.activeInHierarchy()) continue;
    ++solids;
    EXPECT_NE(o.getComponent<engine::NavObstacle>(), nullptr) << o.name() << " is solid but walkable";
  }
  EXPECT_GT(solids, 100);
  int obstacles = 0;
  for (engine::NavObstacle* obstacle : c.t.world.findComponents<engine::NavObstacle>()) {
    engine::GameObject& o = obstacle->object();
    if (!o.activeInHierarchy()) continue;
    ++obstacles;
    const Vec3 at = o.position();
    Vec3 hit;
    EXPECT_FALSE(c.t.world.navigation().samplePosition({at.x, 0, at.z}, 0.1f, -1, hit))
        << o.name() << " at " << at.x << ", " << at.z << " stands on walkable ground";
  }
  EXPECT_GT(obstacles, solids + 50) << "the chairs, benches and stools count too";
}

// After a long wander with every room open, a prank leaves each victim where it has got to
// (never snapped back across the campus to where it started) and turns it to the camera's
// side for a slap, away from it for a kick.
TEST(CampusTest, APrankMovesAWanderedVictimAtMostAStep) {
  Campus c(boughtUpTo(kLastZone), 2);
  ASSERT_TRUE(c.loaded);
  c.t.frames(2);
  std::vector<ObjectRef> victims = c.t.world.findWithTag("ai");
  ASSERT_EQ(victims.size(), 8u);
  std::vector<Vec3> posts;
  for (ObjectRef v : victims) posts.push_back(v.position());
  c.place({-20, 0, -4});  // in the plaza's corner, out of the crowd's way
  c.t.seconds(240);

  float farthest = 0;
  for (std::size_t i = 0; i < victims.size(); ++i) {
    ObjectRef v = victims[i];
    SCOPED_TRACE(v.get()->name());
    const Vec3 wandered = v.position();
    farthest = std::max(farthest, std::hypot(wandered.x - posts[i].x, wandered.z - posts[i].z));
    // Back to the corner first: a victim still touched from the last prank would report its
    // contact end in the same step as this one's begin and close the panel again.
    c.place({-20, 0, -4});
    c.t.frames(2);
    c.place({wandered.x, 0, wandered.z - 0.3f});
    c.t.frames(3);
    ASSERT_TRUE(c.named("OptionPanel").get()->activeSelf());
    const bool slap = i % 2 == 0;
    ASSERT_EQ(c.t.world.ui().tapElement(c.named(slap ? "Slap_BTN" : "Kick_BTN")), engine::UiSystem::TapOutcome::Tapped);
    c.t.frames(2);
    ASSERT_EQ(v.getComponent<engine::Animator>()->getInteger("aiIndex"), slap ? 1 : 2);
    const Vec3 placed = v.position();
    EXPECT_LT(std::hypot(placed.x - wandered.x, placed.z - wandered.z), 0.75f)
        << "from " << wandered.x << ", " << wandered.z << " to " << placed.x << ", " << placed.z;
    const Vec3 f = v.get()->forward();
    const float heading = std::atan2(f.x, f.z) * engine::kRadToDeg;
    EXPECT_LT(std::fabs(engine::deltaAngle(heading, slap ? 180.0f : 0.0f)), 3.0f) << "heading " << heading;
    c.t.seconds(3);  // the prank ends before the next one
  }
  EXPECT_GT(farthest, 8.0f) << "the victims wandered off their posts";
}

// The arrow stays on the ground at the player's feet wherever the player goes and turns to
// the next pad; it lies flat.
TEST(CampusTest, DirectionArrowLiesAtThePlayersFeetAndPointsAtTheNextPad) {
  Campus c;
  ASSERT_TRUE(c.loaded);
  ObjectRef arrow = c.named("DirectionArrow");
  ObjectRef player = c.named("Player");
  for (Vec3 at : {kPlayerStart, Vec3{-18, 0, 12}, Vec3{0, 0, -2}}) {
    c.place(at);
    c.t.seconds(1);
    Vec3 a = arrow.position(), p = player.position();
    EXPECT_NEAR(a.x, p.x, 0.05f);
    EXPECT_NEAR(a.z, p.z, 0.05f);
    EXPECT_NEAR(a.y, 0.08f, 0.05f);
    Vec3 f = arrow.forward();
    EXPECT_NEAR(f.y, 0.0f, 1e-3f);
    Vec3 toPad = c.named("Zon2UnlockAreaPos").position() - a;
    float off = std::fabs(engine::deltaAngle(std::atan2(f.x, f.z) * engine::kRadToDeg,
                                             std::atan2(toPad.x, toPad.z) * engine::kRadToDeg));
    EXPECT_LT(off, 3.0f) << "from " << at.x << ", " << at.z;
  }
}

// The money loop on the real campus: touch a victim, slap, pick up what falls, sell it.
TEST(CampusTest, APrankShakesLooseInstrumentsThatSellAtTheShop) {
  Campus c;
  ASSERT_TRUE(c.loaded);
  c.t.frames(2);
  game::PlayerController& pc = c.controller();
  ObjectRef victim = c.named("Victim1");
  Vec3 v = victim.position();
  c.place({v.x, 0, v.z - 0.7f});
  c.t.frames(3);
  ASSERT_TRUE(c.named("OptionPanel").get()->activeSelf());
  ASSERT_EQ(c.t.world.ui().tapElement(c.named("Slap_BTN")), engine::UiSystem::TapOutcome::Tapped);
  c.t.seconds(1.5);
  EXPECT_EQ(victim.getComponent<engine::Animator>()->getInteger("aiIndex"), 1);
  EXPECT_FALSE(c.named("OptionPanel").get()->activeSelf());

  std::vector<ObjectRef> dropped = c.t.world.findWithTag("instrument");
  ASSERT_GE(dropped.size(), 3u);
  ASSERT_LE(dropped.size(), 7u);
  for (ObjectRef i : dropped) {
    Vec3 p = i.position();
    EXPECT_LT(p.y, 0.6f) << "instruments come to rest on the ground";
    EXPECT_LT(std::hypot(p.x - v.x, p.z - v.z), 2.5f) << "and lie by the pranked character";
  }
  for (ObjectRef i : dropped) {
    if (!i.alive()) continue;
    Vec3 p = i.position();
    c.place({p.x, 0, p.z});
    c.t.frames(3);
  }
  c.t.seconds(0.5);
  const int held = pc.InstrumentValue;
  EXPECT_EQ(held, static_cast<int>(dropped.size()));
  EXPECT_EQ(c.t.services.store.getInt("Inst"), held);

  const int before = pc.CurrentdollerValue;
  c.place(c.named("SellsArea").position());
  c.t.seconds(1.5);
  EXPECT_EQ(pc.InstrumentValue, 0);
  EXPECT_GE(pc.CurrentdollerValue - before, 20 * held);
  EXPECT_LE(pc.CurrentdollerValue - before, 39 * held);
  EXPECT_TRUE(c.t.world.findWithTag("instrument").empty()) << "sold copies fly off and are gone";
  EXPECT_EQ(pc.InstrumentValue, c.t.services.store.getInt("Inst"));
}

// A whole game through the joystick: from the start, walk to each zone's pad in turn and stand
// on it until the zone is bought, with just the money all twelve zones cost.
TEST(CampusTest, ThePlayerWalksFromPadToPadAndBuysEveryZone) {
  native::SessionOptions options;
  options.scene = "campus";
  options.repoRoot = CAPER_SOURCE_DIR;
  options.initialStore = {{"Money", 38300}};
  native::Session session(options);
  session.start();
  native::JoystickDriver stick(session);
  for (int zone = kFirstZone; zone <= kLastZone; ++zone) {
    SCOPED_TRACE("zone " + std::to_string(zone));
    ObjectRef anchor = session.world().findByName(anchorName(zone));
    ASSERT_TRUE(anchor.alive());
    auto target = [anchor]() -> std::optional<Vec3> {
      if (!anchor.alive()) return std::nullopt;
      return anchor.position();
    };
    native::WalkResult walk = native::walkTo(session, stick, target, 90, 0.5f);
    ASSERT_TRUE(walk.reached) << walk.problem << " (the player stands " << walk.distance << " m away)";
    double deadline = session.time() + 12;
    while (session.store().getInt(zoneKey(zone)) != 1 && session.time() < deadline) session.frame();
    ASSERT_EQ(session.store().getInt(zoneKey(zone)), 1);
  }
  int levels = 0;
  for (const auto& record : session.events().records())
    if (record.value("name", "") == "af_level") ++levels;
  EXPECT_EQ(levels, 12);
}

}  // namespace
