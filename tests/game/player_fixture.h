// A small campus for the player controller: the player's character with its controller,
// the heads-up labels, the twelve zones (pad, anchor, area, border), the selling, upgrade
// and task areas, anchors, sounds, prank buttons and the templates the loops copy.
//
// Layout (ground at y = 0): the player stands at the origin; zone N's pad lies at
// x = 10 (N - 1), z = 20, its area at the same x and z = 30; the selling, upgrade and task
// areas lie at x = -20; produced instruments appear far off at (30, 3, -30).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/services/settings_store.h"
#include "engine/ui/elements.h"
#include "player/PlayerController.h"
#include "support/test_world.h"

namespace player_test {

using Json = nlohmann::ordered_json;
using engine::ObjectRef;
using engine::Vec3;

// Passes every call to an in-memory store and keeps the writes in order, so a test can see
// a value that was stored and then overwritten within one step.
class RecordingStore final : public engine::SettingsStore {
 public:
  explicit RecordingStore(std::map<std::string, int, std::less<>> initial = {}) : inner_(std::move(initial)) {}
  int getInt(std::string_view key) const override { return inner_.getInt(key); }
  void setInt(std::string_view key, int value) override {
    inner_.setInt(key, value);
    writes_.emplace_back(std::string(key), value);
  }
  bool hasKey(std::string_view key) const override { return inner_.hasKey(key); }
  std::map<std::string, int, std::less<>> all() const override { return inner_.all(); }

  const std::vector<std::pair<std::string, int>>& writes() const { return writes_; }
  std::vector<int> writesOf(std::string_view key) const {
    std::vector<int> out;
    for (auto& [k, v] : writes_)
      if (k == key) out.push_back(v);
    return out;
  }

 private:
  engine::MemorySettingsStore inner_;
  std::vector<std::pair<std::string, int>> writes_;
};

inline Json vec(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
inline Vec3 padPosition(int zone) { return {10.0f * static_cast<float>(zone - 1), 0.1f, 20}; }
inline Vec3 areaPosition(int zone) { return {10.0f * static_cast<float>(zone - 1), 0, 30}; }

inline Json object(const std::string& id, Vec3 position = {}, const std::string& tag = "") {
  Json o = {{"id", id}, {"name", id}, {"position", vec(position)}};
  if (!tag.empty()) o["tag"] = tag;
  return o;
}
inline Json triggerBox(const std::string& id, Vec3 position, Vec3 size, const std::string& tag) {
  Json o = object(id, position, tag);
  o["components"]["Collider"] = {{"shape", "box"}, {"size", vec(size)}, {"isTrigger", true}};
  return o;
}
// A loose solid object with a dynamic body, such as a "doller2" or an "instrument".
inline Json solidBall(const std::string& id, Vec3 position, const std::string& tag) {
  Json o = object(id, position, tag);
  o["components"]["Collider"] = {{"shape", "sphere"}, {"radius", 0.3}};
  o["components"]["Rigidbody"] = Json::object();
  return o;
}

// The scene text; `edit` may change it (add objects, set fields) before it is loaded.
inline Json playerScene() {
  Json objects = Json::array();
  Json pc = Json::object();
  auto add = [&](Json o) { objects.push_back(std::move(o)); };
  auto ref = [](const std::string& id) { return "@" + id; };

  // Heads-up labels.
  for (const char* id : {"DollerText", "InstrumentText", "WalletTargetText", "MobileTargetText",
                         "WatchTargerText", "WalletTargetText1", "MobileTargetText1", "WatchTargerText1"}) {
    Json o = object(id);
    o["components"]["TextLabel"] = Json::object();
    add(o);
    pc[id] = ref(id) + ".TextLabel";
  }
  // The panels, marks and buttons start shown, so the start-up is seen to hide what it must.
  for (const char* id : {"OptionPanel", "OptionPanel2", "UpgradePanel", "TaskPanel", "TaskWalletDone",
                         "TaskWatchDone", "TaskMobileDone", "Kick_BTN", "Slap_BTN", "Wedgie_BTN", "Pant_Pull_BTN",
                         "Urin_Kick_BTN", "Crossed_BTN", "Cam2", "CameraPosition", "INS_Holder"}) {
    add(object(id));
    pc[id] = ref(id);
  }
  Json cam3 = object("Cam3");
  cam3["active"] = false;
  add(cam3);
  pc["Cam3"] = ref("Cam3");
  add(object("DirectionArrow", {0, 2, 5}));
  pc["DirectionArrow"] = ref("DirectionArrow");
  add(object("HelperPos", {0, 1, -10}));
  pc["HelperPos"] = ref("HelperPos");
  add(object("Doller_CollectPos", {0, 1, -12}));
  pc["Doller_CollectPos"] = ref("Doller_CollectPos");
  add(object("SellsPosition", {-26, 0, 0}));
  pc["SellsPosition"] = ref("SellsPosition");
  add(object("Ins_CreatePos", {30, 3, -30}));
  pc["Ins_CreatePos"] = ref("Ins_CreatePos");
  for (const char* id : {"slapSound", "kickSound", "pantPull_Sound", "WedgieSound"}) {
    Json o = object(id);
    o["components"]["AudioSource"] = Json::object();
    add(o);
    pc[id] = ref(id) + ".AudioSource";
  }

  for (int n = 2; n <= 13; ++n) {
    const std::string z = "Zone" + std::to_string(n);
    Json label = object(z + "AmountText", padPosition(n) + Vec3{0, 2, 0});
    label["components"]["RichTextLabel"] = Json::object();
    add(label);
    pc[z + "AmountText"] = ref(z + "AmountText") + ".RichTextLabel";
    add(object(z + "Area", areaPosition(n)));
    pc[z + "Area"] = ref(z + "Area");
    add(object(z + "Border", areaPosition(n) + Vec3{0, 0, -4}));
    pc[z + "Border"] = ref(z + "Border");
    const std::string anchor = n == 2 ? "Zon2UnlockAreaPos" : z + "UnlockAreaPos";
    add(object(anchor, padPosition(n)));
    pc[anchor] = ref(anchor);
    add(triggerBox(z + "Pad", padPosition(n), {2, 0.2f, 2}, "zone" + std::to_string(n)));
  }
  add(triggerBox("SellsArea", {-20, 0.5f, 0}, {3, 1, 3}, "sellsArea"));
  add(triggerBox("UpgradeArea", {-20, 0.5f, 10}, {3, 1, 3}, "upgradeArea"));
  add(triggerBox("TaskBox", {-20, 0.5f, 20}, {3, 1, 3}, "tastBox"));

  pc["DollerPrefabs"] = "@money";
  pc["BubbleFX"] = "@bubble";
  pc["Player"] = "@player";
  pc["Instrument"] = Json::array({"@inst0", "@inst1", "@inst2"});

  Json player = object("player", {0, 0.9f, 0}, "Player");
  player["components"]["Collider"] = {{"shape", "capsule"}, {"radius", 0.4}, {"height", 1.8}};
  player["components"]["Rigidbody"] = Json::object();
  player["components"]["Animator"] = {{"bools", {{"isRun", false}}}, {"ints", {{"isPunch", 0}}}};
  player["components"]["PlayerController"] = pc;
  objects.insert(objects.begin(), player);

  Json templates = Json::array();
  templates.push_back(object("money"));
  templates.push_back(object("bubble"));
  for (const char* id : {"inst0", "inst1", "inst2"}) templates.push_back(solidBall(id, {}, "instrument"));
  return Json{{"name", "player_fixture"}, {"index", 1}, {"ground", 0}, {"objects", objects},
              {"templates", templates}};
}

class PlayerFixture {
 public:
  explicit PlayerFixture(std::map<std::string, int, std::less<>> saved = {}, std::uint64_t seed = 1,
                         const std::function<void(Json&)>& edit = {})
      : t(seed), store(std::move(saved)) {
    t.world.services().store = &store;
    Json scene = playerScene();
    if (edit) edit(scene);
    std::vector<std::string> errors = t.load(scene.dump());
    EXPECT_EQ(errors, std::vector<std::string>{});
  }

  game::PlayerController& pc() {
    auto* c = t.byId("player").getComponent<game::PlayerController>();
    if (!c) throw std::logic_error("the fixture has no PlayerController");
    return *c;
  }
  ObjectRef obj(const std::string& id) const { return t.byId(id); }
  std::string text(const std::string& id) const {
    ObjectRef o = t.byId(id);
    if (auto* l = o.getComponent<engine::TextLabel>()) return l->text();
    if (auto* r = o.getComponent<engine::RichTextLabel>()) return r->text();
    return "<no label " + id + ">";
  }
  int punch() { return t.byId("player").getComponent<engine::Animator>()->getInteger("isPunch"); }
  bool playing(const std::string& sound) const { return t.byId(sound).getComponent<engine::AudioSource>()->isPlaying(); }

  // Teleports the player's character; physics takes the new place at its next step.
  void moveTo(Vec3 p) { t.byId("player").setPosition(p); }
  void standOnPad(int zone) { moveTo(padPosition(zone) + Vec3{0, 0.8f, 0}); }
  void walkAway() { moveTo({0, 0.9f, -40}); }

  void frames(int n) { t.frames(n); }
  void seconds(double s) { t.seconds(s); }
  // Between frames the clock reads the start of the next frame. These run every frame that
  // starts before `at` (the last frame before it), or that starts at or before it.
  void runBefore(double at) {
    while (t.world.time() < at - 1e-6) t.frames(1);
  }
  void runThrough(double at) {
    while (t.world.time() <= at + 1e-6) t.frames(1);
  }
  double now() const { return t.world.time(); }

  // Events recorded by the analytics and attribution services, as JSON text, in order.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (auto& r : t.services.events.records()) out.push_back(r.dump());
    return out;
  }

  testing_support::TestWorld t;
  RecordingStore store;
};

}  // namespace player_test
