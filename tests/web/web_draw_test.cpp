// The browser renderer's draw lists: which objects are drawn with which meshes, where, and how
// characters move with their animation parameters.
#include <gtest/gtest.h>

#include "../../platform/web/src/scene_draw.h"
#include "support/test_world.h"

namespace {

using testing_support::TestWorld;
using web::Prim;

std::size_t count(const web::DrawLists& l, Prim p) { return l.opaque[static_cast<std::size_t>(p)].size(); }

engine::Vec3 origin(const web::Instance& i) { return {i.rows[3], i.rows[7], i.rows[11]}; }

const char* kScene = R"({ "objects": [
  { "id": "crate", "position": [1, 2, 3], "scale": 2,
    "components": { "Look": { "mesh": "box", "color": "#ff0000", "size": [1, 2, 3], "offset": [0, 0.5, 0] } } },
  { "id": "pill", "components": { "Look": { "mesh": "capsule", "size": [1, 3, 1] } } },
  { "id": "sign", "components": { "Look": { "mesh": "text" } } },
  { "id": "hidden_parent", "active": false },
  { "id": "hidden_child", "parent": "hidden_parent", "components": { "Look": { "mesh": "sphere" } } },
  { "id": "off", "components": { "Look": { "mesh": "sphere" } } },
  { "id": "walker", "position": [5, 0, 0], "components": {
      "Look": { "mesh": "character", "color": "#2d7ff9", "size": [0.6, 1.8, 0.6], "offset": [0, 0.9, 0] },
      "Animator": { "bools": { "isRun": false }, "ints": { "isPunch": 0 } } } }
] })";

TEST(WebDrawTest, ObjectsBecomeInstancesOfTheirMeshWhereTheyStand) {
  TestWorld t;
  ASSERT_EQ(t.load(kScene), std::vector<std::string>{});
  t.byId("off").getComponent<engine::Look>()->setEnabled(false);
  t.frames(1);
  web::SceneDrawBuilder builder;
  web::DrawLists lists;
  builder.build(t.world, 1.0f / 60, 0, 0, lists);

  // The crate and the character's boxes; the capsule is a cylinder and two spheres.
  const auto& boxes = lists.opaque[static_cast<std::size_t>(Prim::Box)];
  ASSERT_FALSE(boxes.empty());
  const web::Instance& crate = boxes.front();
  // Position + scale * offset; the axes carry scale times size.
  engine::Vec3 o = origin(crate);
  EXPECT_FLOAT_EQ(o.x, 1);
  EXPECT_FLOAT_EQ(o.y, 3);
  EXPECT_FLOAT_EQ(o.z, 3);
  EXPECT_FLOAT_EQ(crate.rows[0], 2);
  EXPECT_FLOAT_EQ(crate.rows[5], 4);
  EXPECT_FLOAT_EQ(crate.rows[10], 6);
  EXPECT_FLOAT_EQ(crate.color[0], 1);
  EXPECT_FLOAT_EQ(crate.color[1], 0);
  EXPECT_EQ(count(lists, Prim::Cylinder), 1u);
  // Two capsule ends; the character's head, hair and eyes; nothing for the hidden and switched-off spheres.
  EXPECT_EQ(count(lists, Prim::Sphere), 6u);
  EXPECT_EQ(lists.shadows.size(), 1u);
  EXPECT_EQ(builder.characterCount(), 1u);

  // The character is centred on its offset: its feet, and its shadow, are on the ground.
  EXPECT_NEAR(origin(lists.shadows.front()).y, 0.02f, 1e-4f);
  float lowest = 100;
  for (const web::Instance& i : boxes)
    if (origin(i).x > 4) lowest = std::min(lowest, origin(i).y);
  EXPECT_GT(lowest, 0);
  EXPECT_LT(lowest, 0.5f);

  // A character gone from the scene is forgotten.
  t.byId("walker").destroy();
  builder.build(t.world, 1.0f / 60, 0, 0, lists);
  EXPECT_EQ(builder.characterCount(), 0u);
  EXPECT_TRUE(lists.shadows.empty());
}

// The builder keeps what it worked out for objects that stand still; every change since the last
// frame still shows in the next: a move, a new size or colour, a Look added later, and a new
// object in a destroyed one's slot.
TEST(WebDrawTest, ANewFrameShowsEverythingThatChangedSinceTheLast) {
  TestWorld t;
  ASSERT_EQ(t.load(R"({ "objects": [
    { "id": "crate", "position": [1, 0, 0], "components": { "Look": { "mesh": "box", "color": "#ff0000" } } },
    { "id": "bare", "position": [0, 0, 7] }
  ] })"), std::vector<std::string>{});
  t.frames(1);
  web::SceneDrawBuilder builder;
  web::DrawLists lists;
  builder.build(t.world, 1.0f / 60, 0, 0, lists);
  ASSERT_EQ(count(lists, Prim::Box), 1u);

  engine::ObjectRef crate = t.byId("crate");
  engine::Look& look = *crate.getComponent<engine::Look>();
  crate.setPosition({4, 0, 0});
  look.size = {2, 1, 1};
  look.color = engine::Color{0, 0, 255};
  builder.build(t.world, 1.0f / 60, 0, 0, lists);
  const web::Instance& moved = lists.opaque[static_cast<std::size_t>(Prim::Box)].at(0);
  EXPECT_FLOAT_EQ(origin(moved).x, 4);
  EXPECT_FLOAT_EQ(moved.rows[0], 2);
  EXPECT_FLOAT_EQ(moved.color[0], 0);
  EXPECT_FLOAT_EQ(moved.color[2], 1);

  // A Look added to an object already seen draws from the next frame.
  engine::Look& added = t.byId("bare").get()->addComponent<engine::Look>();
  added.mesh = engine::Mesh::Sphere;
  builder.build(t.world, 1.0f / 60, 0, 0, lists);
  ASSERT_EQ(count(lists, Prim::Sphere), 1u);
  EXPECT_FLOAT_EQ(origin(lists.opaque[static_cast<std::size_t>(Prim::Sphere)][0]).z, 7);

  // A new object in the crate's slot is drawn as itself.
  crate.destroy();
  t.frames(1);
  engine::ObjectRef fresh = t.world.createObject("fresh");
  fresh.get()->setPosition({-3, 0, 0});
  fresh.get()->addComponent<engine::Look>().mesh = engine::Mesh::Cylinder;
  builder.build(t.world, 1.0f / 60, 0, 0, lists);
  EXPECT_EQ(count(lists, Prim::Box), 0u);
  ASSERT_EQ(count(lists, Prim::Cylinder), 1u);
  EXPECT_FLOAT_EQ(origin(lists.opaque[static_cast<std::size_t>(Prim::Cylinder)][0]).x, -3);
}

// What lies wholly outside the camera's view is left out of the draw lists, yet still blocks sight
// lines (a label behind it stays hidden).
TEST(WebDrawTest, WhatTheCameraCannotSeeIsNotDrawnButStillBlocksSight) {
  TestWorld t;
  ASSERT_EQ(t.load(R"({ "objects": [
    { "id": "ahead", "position": [0, 0, 10], "components": { "Look": { "mesh": "box", "size": [2, 2, 2] } } },
    { "id": "behind", "position": [0, 0, -10], "components": { "Look": { "mesh": "box", "size": [2, 2, 2] } } },
    { "id": "walker", "position": [0, 0, -20], "components": {
        "Look": { "mesh": "character", "size": [0.6, 1.8, 0.6], "offset": [0, 0.9, 0] } } }
  ] })"), std::vector<std::string>{});
  t.frames(1);
  web::Mat4 view = web::viewMatrix({0, 0, 0}, engine::Quat::euler({0, 0, 0}));
  web::Frustum frustum(web::perspective(60, 0.5f, 0.1f, 500) * view);
  web::SceneDrawBuilder builder;
  web::DrawLists lists;
  builder.build(t.world, 1.0f / 60, 0, 0, lists, nullptr, nullptr, &frustum);
  ASSERT_EQ(count(lists, Prim::Box), 1u);
  EXPECT_FLOAT_EQ(origin(lists.opaque[static_cast<std::size_t>(Prim::Box)][0]).z, 10);
  EXPECT_TRUE(lists.shadows.empty());
  EXPECT_EQ(builder.characterCount(), 1u);  // still animated, to walk back into view mid-stride
  EXPECT_TRUE(builder.sceneryBlocks({0, 0, 0}, {0, 0, -15}));
}

// The guide arrow rides on the follow camera: on the ground it is drawn whole; carried up with
// the camera (into the overview) it fades, then is not drawn at all.
TEST(WebDrawTest, TheGuideArrowShowsOnlyNearTheGround) {
  TestWorld t;
  ASSERT_EQ(t.load(R"({ "objects": [
    { "id": "camera", "position": [0, 7.7, -5.6] },
    { "id": "arrow", "parent": "camera", "position": [0, -7.62, 5.6],
      "components": { "Look": { "mesh": "arrow", "color": "#ffd43b", "size": [0.7, 0.1, 1.1] } } } ] })"),
            std::vector<std::string>{});
  struct Case {
    float cameraHeight;  // the arrow stands 7.62 lower
    std::size_t opaque, seeThrough;
    float alpha;
  };
  for (Case c : {Case{7.7f, 1, 0, 1}, Case{8.62f, 0, 1, 0.5f}, Case{9.2f, 0, 0, 0}, Case{70, 0, 0, 0}}) {
    t.byId("camera").setPosition({0, c.cameraHeight, -5.6f});
    t.frames(1);
    web::SceneDrawBuilder builder;
    web::DrawLists lists;
    builder.build(t.world, 1.0f / 60, 0, 0, lists);
    const auto& opaque = lists.opaque[static_cast<std::size_t>(Prim::Arrow)];
    const auto& faded = lists.seeThrough[static_cast<std::size_t>(Prim::Arrow)];
    EXPECT_EQ(opaque.size(), c.opaque) << "camera at " << c.cameraHeight;
    EXPECT_EQ(faded.size(), c.seeThrough) << "camera at " << c.cameraHeight;
    if (!faded.empty()) {
      EXPECT_NEAR(faded.front().color[3], c.alpha, 0.01f);
    }
    if (!opaque.empty()) {
      EXPECT_FLOAT_EQ(opaque.front().color[3], 1);
    }
  }
}

TEST(WebDrawTest, CharactersMoveWithTheirAnimationParameters) {
  TestWorld t;
  ASSERT_EQ(t.load(kScene), std::vector<std::string>{});
  t.frames(1);
  auto* animator = t.byId("walker").getComponent<engine::Animator>();
  const float dt = 1.0f / 60;

  // Standing: the legs stay together.
  web::CharacterMotion standing;
  web::CharacterPose p{};
  for (int i = 0; i < 30; ++i) p = web::animateCharacter(animator, standing, dt);
  EXPECT_NEAR(p.leftLeg, 0, 1e-3f);
  EXPECT_NEAR(p.rightLeg, 0, 1e-3f);

  // Running: the legs swing opposite ways through a wide arc.
  animator->setBool("isRun", true);
  web::CharacterMotion running;
  float widest = 0;
  for (int i = 0; i < 60; ++i) {
    p = web::animateCharacter(animator, running, dt);
    EXPECT_NEAR(p.leftLeg, -p.rightLeg, 1e-3f);
    widest = std::max(widest, std::fabs(p.leftLeg));
  }
  EXPECT_GT(widest, 20);

  // Each prank has its own pose; a kick lifts the right leg forward.
  animator->setBool("isRun", false);
  web::CharacterPose poses[5];
  for (int punch = 1; punch <= 4; ++punch) {
    animator->setInteger("isPunch", punch);
    web::CharacterMotion m;
    for (int i = 0; i < 10; ++i) poses[punch] = web::animateCharacter(animator, m, dt);
  }
  EXPECT_LT(poses[2].rightLeg, -30);
  EXPECT_LT(poses[1].rightArm, -45);
  EXPECT_GT(poses[1].rightArmOut, 0);
  EXPECT_LT(poses[3].leftArm, -90);
  EXPECT_LT(poses[4].lean, -15);

  // With no Animator a character simply stands.
  web::CharacterMotion none;
  p = web::animateCharacter(nullptr, none, dt);
  EXPECT_FLOAT_EQ(p.leftLeg, 0);
  EXPECT_FLOAT_EQ(p.lift, 0);
}

// Emojis are pictures of their glyph that pop up when shown; instruments are models of several
// meshes that fill their Look's box.
const char* kLooks = R"({ "objects": [
  { "id": "face", "position": [0, 2.4, 0], "components": { "Look": { "mesh": "glyph", "glyph": "\ud83d\ude35", "size": [0.6, 0.6, 0.6] } } },
  { "id": "blank", "components": { "Look": { "mesh": "glyph", "size": [0.6, 0.6, 0.6] } } },
  { "id": "guitar", "position": [-3, 0.45, 0], "components": { "Look": { "mesh": "guitar", "size": [0.36, 0.9, 0.108] } } },
  { "id": "drum", "position": [-1, 0.2, 0], "components": { "Look": { "mesh": "drum", "size": [0.55, 0.41, 0.55] } } },
  { "id": "trumpet", "position": [1, 0.15, 0], "components": { "Look": { "mesh": "trumpet", "size": [0.66, 0.2875, 0.234] } } },
  { "id": "violin", "position": [3, 0.33, 0], "components": { "Look": { "mesh": "violin", "size": [0.26, 0.66, 0.1] } } }
] })";

TEST(WebDrawTest, EmojisArePicturesThatPopUpAndInstrumentsFillTheirBox) {
  TestWorld t;
  ASSERT_EQ(t.load(kLooks), std::vector<std::string>{});
  t.frames(1);
  web::SceneDrawBuilder builder;
  web::DrawLists lists;
  builder.build(t.world, 1.0f / 60, 10.0, 0, lists);
  // One picture, for the glyph that has text; it starts from nothing and is full size 0.3 s later.
  ASSERT_EQ(lists.sprites.size(), 1u);
  EXPECT_EQ(lists.sprites[0].glyph, "\xF0\x9F\x98\xB5");
  EXPECT_NEAR(lists.sprites[0].centre.y, 2.4f, 0.06f);
  EXPECT_FLOAT_EQ(lists.sprites[0].size, 0);
  builder.build(t.world, 1.0f / 60, 10.1, 0, lists);
  EXPECT_GT(lists.sprites[0].size, 0.3f);
  builder.build(t.world, 1.0f / 60, 10.3, 0, lists);
  EXPECT_FLOAT_EQ(lists.sprites[0].size, 0.6f);
  // Hidden and shown again, it pops up afresh.
  t.byId("face").get()->setActive(false);
  builder.build(t.world, 1.0f / 60, 11.0, 0, lists);
  EXPECT_TRUE(lists.sprites.empty());
  t.byId("face").get()->setActive(true);
  builder.build(t.world, 1.0f / 60, 12.0, 0, lists);
  EXPECT_FLOAT_EQ(lists.sprites[0].size, 0);

  // Each instrument is several meshes, every one inside its Look's box (the rocking turns it a
  // little about the vertical, so its depth may reach out to its width).
  for (engine::Mesh kind : {engine::Mesh::Guitar, engine::Mesh::Drum, engine::Mesh::Trumpet, engine::Mesh::Violin}) {
    auto parts = web::instrumentParts(kind, {200, 100, 50});
    EXPECT_GE(parts.size(), 6u);
    engine::Vec3 box = web::designBox(kind);
    for (const web::ModelPart& part : parts) {
      web::Aabb b = web::boundsOf(part.local);
      EXPECT_GE(b.min.x, -box.x / 2 - 1e-3f);
      EXPECT_LE(b.max.x, box.x / 2 + 1e-3f);
      EXPECT_GE(b.min.y, -box.y / 2 - 1e-3f);
      EXPECT_LE(b.max.y, box.y / 2 + 1e-3f);
      EXPECT_GE(b.min.z, -box.z / 2 - 1e-3f);
      EXPECT_LE(b.max.z, box.z / 2 + 1e-3f);
    }
  }
  for (const char* id : {"guitar", "drum", "trumpet", "violin"}) {
    SCOPED_TRACE(id);
    engine::GameObject& o = *t.byId(id).get();
    engine::Vec3 half = o.getComponent<engine::Look>()->size * 0.5f;
    float reach = std::max(half.x, half.z) + 1e-3f;
    std::size_t inside = 0;
    for (const auto& list : lists.opaque)
      for (const web::Instance& i : list) {
        engine::Vec3 p = origin(i) - o.position();
        if (std::fabs(p.x) <= reach && std::fabs(p.z) <= reach && std::fabs(p.y) <= half.y + 1e-3f) ++inside;
      }
    EXPECT_GE(inside, 6u);
  }
}

// A prank's victim shows which prank hit it: a flash at once, then a pose of its own per prank.
TEST(WebDrawTest, EachPrankLeavesItsVictimInAPoseOfItsOwn) {
  web::CharacterPose hit;
  web::applyReaction(hit, 1, 0);
  EXPECT_FLOAT_EQ(hit.flash, 1);
  web::CharacterPose pose[5];
  for (int r = 1; r <= 4; ++r) web::applyReaction(pose[r], r, 1.5f);
  for (int r = 1; r <= 4; ++r) EXPECT_FLOAT_EQ(pose[r].flash, 0);
  EXPECT_GT(pose[1].headTilt, 10);   // slapped: the head knocked aside
  EXPECT_LT(pose[1].leftArm, -120);  // a hand up at the cheek
  EXPECT_LT(pose[2].lean, -25);      // kicked from behind: bent forward
  EXPECT_GT(pose[2].leftArm, 30);    // hands back on the backside
  EXPECT_GT(pose[3].lift, 0.05f);    // wedgie: hoisted onto tiptoe
  EXPECT_LT(pose[3].headPitch, -15); // looking up
  EXPECT_GT(pose[4].headPitch, 15);  // pants pulled: head down
  EXPECT_LT(pose[4].leftArmOut, 0);  // hands together in front
}

}  // namespace

