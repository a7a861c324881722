/*
 * Drops a trigger item through a character's capsule and checks what the contact leaves behind.
 * Each scene is built from plain JSON, the world is stepped for a while, and the outcome is read
 * from two places: the body's isKinematic for frozen, the ItemController's flag for collected. The
 * two can differ, because the "Player" tag is enough to freeze while collecting needs a
 * PlayerController as well.
 */
#include <gtest/gtest.h>

#include "engine/physics_components.h"
#include "game/world_fixture.h"
#include "player/PlayerController.h"
#include "world/ItemController.h"

using namespace world_fixture;
using engine::ObjectRef;

namespace {

// playerObject centres a capsule of height 2 at y 1, so it spans 0 to 2 and contains 1.5.
constexpr float kDropHeight = 1.5f;  // inside the toucher's capsule, well above the ground

// An item falling from inside a character's capsule: a dynamic body and a box trigger.
Json item() {
  return {{"id", "item"},
          {"tag", "cw"},
          {"position", vec({0, kDropHeight, 0})},
          {"components",
           {{"Rigidbody", Json::object()},
            {"Collider", {{"isTrigger", true}, {"size", vec({0.5f, 0.5f, 0.5f})}}},
            {"ItemController", Json::object()}}}};
}

// A character tagged `tag`, with or without a PlayerController, standing at `at`.
Json toucher(const std::string& id, const std::string& tag, bool controller, Vec3 at) {
  Json o = playerObject(id, at, controller);
  // Replaces the "Player" tag that playerObject has already set.
  o["tag"] = tag;
  return o;
}

bool collected(TestWorld& t) { return engine::readField(component<game::ItemController>(t, "item"), "isAlReadyCollected").get<bool>(); }
engine::Rigidbody& body(TestWorld& t) { return component<engine::Rigidbody>(t, "item"); }

TEST(WorldItem, FrozenByThePlayerCollectedOnlyWithAPlayerController) {
  struct Case {
    const char* tag;
    bool controller;
    bool frozen;
    bool collected;
  } cases[] = {
      {"Player", true, true, true},
      {"Player", false, true, false},  // a separate collider object of the character
      {"std_ai", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.controller ? " with" : " without") + " PlayerController");
    TestWorld t;
    load(t, {toucher("toucher", c.tag, c.controller, {0, 0, 0}), item()});
    t.seconds(1);
    EXPECT_EQ(body(t).isKinematic, c.frozen);
    EXPECT_EQ(collected(t), c.collected);
    float y = t.byId("item").position().y;
    if (c.frozen) {
      // The 0.05 allows for the little the item falls before the contact is handled.
      EXPECT_GT(y, kDropHeight - 0.05f) << "held where the touch caught it";
    } else {
      // Half of the 0.5 box edge: the item comes to rest with its centre that far above the
      // ground.
      EXPECT_NEAR(y, 0.25f, 0.01f) << "fell to the ground";
    }
  }
}

TEST(WorldItem, CollectedItemIgnoresLaterContactsAndStays) {
  TestWorld t;
  load(t, {toucher("player", "Player", true, {0, 0, 0}), item()});
  t.seconds(0.5);
  ASSERT_TRUE(collected(t));
  // Let it fall again, then touch it anew: nothing is frozen a second time.
  body(t).setKinematic(false);
  // Moving the player off ends the old contact, so the return below makes a new one.
  t.byId("player").setPosition({10, 1, 0});
  t.seconds(1);
  t.byId("player").setPosition({0, 1, 0});
  t.seconds(0.5);
  EXPECT_FALSE(body(t).isKinematic);
  EXPECT_TRUE(t.byId("item").alive());
}

TEST(WorldItem, FrozenByABareColliderThenCollectedByThePlayer) {
  TestWorld t;
  load(t, {toucher("hand", "Player", false, {0, 0, 0}), toucher("player", "Player", true, {10, 0, 0}), item()});
  t.seconds(0.5);
  ASSERT_TRUE(body(t).isKinematic);
  ASSERT_FALSE(collected(t));
  // The hand leaves as the player arrives, so the collecting can come from the second character
  // alone.
  t.byId("hand").setPosition({-10, 1, 0});
  t.byId("player").setPosition({0, 1, 0});
  t.seconds(0.5);
  EXPECT_TRUE(collected(t));
}

TEST(WorldItem, ReportsAMissingRigidbody) {
  TestWorld t;
  load(t, {object("loose", {{"Collider", {{"isTrigger", true}}}, {"ItemController", Json::object()}})});
  t.frames(1);
  ASSERT_EQ(t.services.log.lines().size(), 1u);
  EXPECT_EQ(t.services.log.lines()[0], "ItemController on \"loose\": missing a Rigidbody on its object");
}

}  // namespace
