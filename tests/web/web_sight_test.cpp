// The 3D view's lines of sight: segments against turned and scaled boxes, whatever stands between
// the camera and the player turning see-through, and world labels hidden behind the scenery,
// faded with distance and sized alike on every screen shape.
#include <gtest/gtest.h>

#include "../../platform/web/src/label_sight.h"
#include "../../platform/web/src/occlusion.h"
#include "../../platform/web/src/scene_draw.h"
#include "support/test_world.h"

namespace {

using engine::Quat;
using engine::Vec3;
using testing_support::TestWorld;
using web::Mat4;

TEST(WebSightTest, SegmentsMeetBoxesAsTheyAreDrawn) {
  struct Case {
    const char* name;
    Mat4 box;
    Vec3 a, b;
    bool meets;
  };
  // A 2 x 2 x 0.2 panel at z = 5, and the same panel turned 90 degrees about y (so it lies along z).
  Mat4 panel = Mat4::trs({0, 1, 5}, Quat{}, {2, 2, 0.2f});
  Mat4 turned = Mat4::trs({0, 1, 5}, Quat::euler(0, 90, 0), {2, 2, 0.2f});
  const Case cases[] = {
      {"straight through", panel, {0, 1, 0}, {0, 1, 10}, true},
      {"beside it", panel, {3, 1, 0}, {3, 1, 10}, false},
      {"stops short", panel, {0, 1, 0}, {0, 1, 4.8f}, false},
      {"starts inside", panel, {0.5f, 1.5f, 5}, {0, 1, 10}, true},
      {"over the top", panel, {0, 2.5f, 0}, {0, 2.5f, 10}, false},
      // Its bounds would be met at x = 0.5, but the turned panel is only 0.2 thick there.
      {"turned: past its thin side", turned, {0.5f, 1, 0}, {0.5f, 1, 10}, false},
      {"turned: along its length", turned, {0, 1, 0}, {0, 1, 10}, true},
      {"turned: across it", turned, {-3, 1, 5.5f}, {3, 1, 5.5f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(web::SightBox(c.box).blocks(c.a, c.b), c.meets);
  }
  // A box squashed flat has no inside to pass through.
  EXPECT_FALSE(web::inversePlacement(Mat4::scale({1, 0, 1})).has_value());
  EXPECT_FALSE(web::SightBox(Mat4::scale({1, 0, 1})).blocks({0, -1, 0}, {0, 1, 0}));
}

// The camera at (0, 8, -6) looking at a player standing at the origin. Between them: an awning
// over the player's chest and a passer-by; beside the line a kiosk; the player carries a bag.
const char* kScene = R"({ "objects": [
  { "id": "player", "tag": "Player", "components": {
      "Look": { "mesh": "character", "size": [0.6, 1.8, 0.6], "offset": [0, 0.9, 0] },
      "Animator": { "bools": { "isRun": false } } } },
  { "id": "bag", "parent": "player", "position": [0, 1.2, -0.3],
    "components": { "Look": { "mesh": "box", "size": [0.4, 0.5, 0.3] } } },
  { "id": "awning", "position": [0, 2.6, -1.6], "components": { "Look": { "mesh": "box", "size": [4, 0.2, 1.6] } } },
  { "id": "passer", "position": [0.1, 0, -0.9], "components": {
      "Look": { "mesh": "character", "size": [0.6, 1.8, 0.6], "offset": [0, 0.9, 0] },
      "Animator": { "bools": { "isWalk": true } } } },
  { "id": "kiosk", "position": [5, 0, 0], "components": { "Look": { "mesh": "box", "size": [2, 3, 2], "offset": [0, 1.5, 0] } } },
  { "id": "wall", "position": [-4, 0, 6], "components": { "Look": { "mesh": "box", "size": [5, 3, 0.4], "offset": [0, 1.5, 0] } } },
  { "id": "behind", "position": [-4, 1, 7.5], "components": { "TextLabel": { "text": "behind" } } },
  { "id": "open", "position": [2, 1.5, 3], "components": { "TextLabel": { "text": "open" } } },
  { "id": "far", "position": [0, 1, 25], "components": { "TextLabel": { "text": "far" } } }
] })";

const Vec3 kEye{0, 8, -6};

struct Drawn {
  TestWorld t;
  web::SceneDrawBuilder builder;
  web::DrawLists lists;
  Drawn() {
    EXPECT_EQ(t.load(kScene), std::vector<std::string>{});
    t.frames(1);
  }
  void build(float dt = 1.0f / 60) { builder.build(t.world, dt, 0, 0, lists, nullptr, &kEye); }
  std::size_t seeThrough() const {
    std::size_t n = 0;
    for (const auto& v : lists.seeThrough) n += v.size();
    return n;
  }
};

TEST(WebSightTest, WhatStandsBetweenTheCameraAndThePlayerTurnsSeeThrough) {
  Drawn d;
  // Before: drawn without a camera position, the awning covers the player.
  d.builder.build(d.t.world, 1.0f / 60, 0, 0, d.lists);
  ASSERT_TRUE(d.builder.playerSight().has_value());
  const auto& points = d.builder.playerSight()->points;
  EXPECT_NEAR(points[0].y, 0.4f, 0.01f);
  EXPECT_NEAR(points[2].y, 1.62f, 0.01f);
  bool covered = false;
  for (Vec3 p : points) covered = covered || web::opaqueCovers(d.lists, d.builder, kEye, p);
  EXPECT_TRUE(covered);

  d.build();
  // The awning and the passer-by at once; not the kiosk beside the line, not the player's own bag.
  EXPECT_EQ(d.builder.seeThroughCount(), 2u);
  for (Vec3 p : points) EXPECT_FALSE(web::opaqueCovers(d.lists, d.builder, kEye, p));
  for (const auto& list : d.lists.seeThrough)
    for (const web::Instance& i : list) EXPECT_LT(i.color[3], 1);

  // Over a few frames they fade down to the see-through alpha and stay there.
  for (int i = 0; i < 30; ++i) d.build();
  float lowest = 1;
  for (const web::Instance& i : d.lists.seeThrough[static_cast<std::size_t>(web::Prim::Box)])
    lowest = std::min(lowest, i.color[3]);
  EXPECT_FLOAT_EQ(lowest, web::kSeeThroughAlpha);

  // Once the passer-by has gone by and the awning is taken down, both fade back to opaque.
  d.t.byId("passer").get()->setPosition({3, 0, -0.9f});
  d.t.byId("awning").get()->setActive(false);
  d.build(0.1f);
  EXPECT_EQ(d.builder.seeThroughCount(), 1u);
  for (int i = 0; i < 10; ++i) d.build(0.1f);
  EXPECT_EQ(d.builder.seeThroughCount(), 0u);
  EXPECT_EQ(d.seeThrough(), 0u);
}

TEST(WebSightTest, LabelsHideBehindTheSceneryFadeWithDistanceAndKeepTheirSizeOnEveryScreen) {
  Drawn d;
  for (int i = 0; i < 30; ++i) d.build();
  // The wall stands in the way; the passer-by (a character), the see-through awning and what the
  // player carries do not count.
  EXPECT_TRUE(d.builder.sceneryBlocks(kEye, {-4, 1, 7.5f}));
  EXPECT_FALSE(d.builder.sceneryBlocks(kEye, {0.1f, 1.0f, -0.2f}));

  Mat4 view = web::viewMatrix(kEye, Quat::euler(35, 0, 0));
  auto labelsOn = [&](engine::Vec2 screen, float cssPerReference, float shorterSide) {
    Mat4 proj = web::perspective(60, screen.x / screen.y, 0.1f, 500);
    std::vector<web::WorldLabel> labels;
    for (const char* id : {"behind", "open", "far"})
      labels.push_back(*web::worldLabelOf(*d.t.byId(id).get(), &view, &proj, screen));
    web::applyLabelSight(labels, d.builder, {kEye, screen, cssPerReference, shorterSide});
    return labels;
  };
  // A portrait phone 390 CSS pixels wide, and the same phone turned (915 x 412).
  auto portrait = labelsOn({1080, 2337}, 390.0f / 1080, 390);
  auto landscape = labelsOn({1080, 486}, 915.0f / 1080, 412);
  for (const auto& labels : {portrait, landscape}) {
    EXPECT_FALSE(labels[0].visible);
    ASSERT_TRUE(labels[1].visible);
    EXPECT_FLOAT_EQ(labels[1].opacity, 1);
    // 32 m away: between the fade's start and its end.
    ASSERT_TRUE(labels[2].visible);
    EXPECT_GT(labels[2].opacity, 0.05f);
    EXPECT_LT(labels[2].opacity, 0.95f);
  }
  // On screen, in CSS pixels, a label is about as big on the turned phone as on the upright one.
  float portraitCss = portrait[1].scale * 390.0f / 1080, landscapeCss = landscape[1].scale * 915.0f / 1080;
  EXPECT_NEAR(landscapeCss / portraitCss, 412.0f / 390, 0.02f);

  // Farther than the fade's end, or far off the screen's side: not shown at all.
  d.t.byId("far").get()->setPosition({0, 1, 80});
  d.t.byId("open").get()->setPosition({60, 1.5f, 3});
  portrait = labelsOn({1080, 2337}, 390.0f / 1080, 390);
  EXPECT_FALSE(portrait[1].visible);
  EXPECT_FALSE(portrait[2].visible);
}

}  // namespace
