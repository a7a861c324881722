#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/ui/elements.h"
#include "engine/ui/ui_system.h"
#include "support/test_world.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// "corner" hangs 60 px in from the top-right corner of the screen; "panel" is centred at the
// bottom, twice its size; "badge" sits at the panel's top-left corner, 10 px to the right.
const char* kScene = R"({
  "objects": [
    { "id": "canvas", "position": [5, 5, 0], "components": { "Canvas": { "referenceWidth": 1080 } } },
    { "id": "corner", "parent": "canvas", "components": {
        "UiRect": { "size": [80, 80], "anchor": [1, 1], "anchoredPosition": [-60, -60] } } },
    { "id": "panel", "parent": "canvas", "scale": 2, "components": {
        "UiRect": { "size": [200, 100], "anchor": [0.5, 0], "anchoredPosition": [0, 150] } } },
    { "id": "badge", "parent": "panel", "components": {
        "UiRect": { "size": [20, 20], "anchor": [0, 1], "anchoredPosition": [10, 0] } } },
    { "id": "hidden", "parent": "canvas", "active": false, "components": {
        "UiRect": { "anchor": [0, 0], "anchoredPosition": [40, 40] } } },
    { "id": "label", "position": [3, 1, 2], "components": { "TextLabel": { "text": "$100" } } }
  ]
})";

Vec2 xy(Vec3 v) { return {v.x, v.y}; }

TEST(UiLayoutTest, AnchorsPlaceElementsAtFirstFrameAndOnScreenChanges) {
  TestWorld t;
  ASSERT_EQ(t.load(kScene), std::vector<std::string>{});
  ObjectRef corner = t.byId("corner"), panel = t.byId("panel"), badge = t.byId("badge");
  EXPECT_EQ(corner.localPosition(), (Vec3{0, 0, 0}));  // nothing before the first frame
  t.frames(1);
  EXPECT_EQ(t.byId("canvas").position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(xy(corner.position()), (Vec2{1020, 1860}));
  EXPECT_EQ(xy(panel.position()), (Vec2{540, 150}));
  // (0 - 0.5) * 200 + 10, (1 - 0.5) * 100 in the panel's frame, scaled by 2.
  EXPECT_EQ(badge.localPosition(), (Vec3{-90, 50, 0}));
  EXPECT_EQ(xy(badge.position()), (Vec2{360, 250}));
  EXPECT_EQ(xy(t.byId("hidden").position()), (Vec2{40, 40}));  // hidden elements are laid out too
  Rect r = panel.getComponent<UiRect>()->screenRect();
  EXPECT_EQ(r.min, (Vec2{340, 50}));
  EXPECT_EQ(r.max, (Vec2{740, 250}));

  // Code may move elements between layouts; frames and an unchanged size leave them alone.
  corner.setPosition({1, 2, 0});
  t.frames(3);
  t.world.ui().setScreenSize({1080, 1920});
  EXPECT_EQ(xy(corner.position()), (Vec2{1, 2}));

  t.world.ui().setScreenSize({1080, 2337});
  EXPECT_EQ(xy(corner.position()), (Vec2{1020, 2277}));
  EXPECT_EQ(xy(panel.position()), (Vec2{540, 150}));
  EXPECT_FLOAT_EQ(t.world.ui().referenceWidth(), 1080);

  // Labels outside a canvas are world-space labels; screen elements are drawn in tree order.
  EXPECT_EQ(canvasOf(*t.byId("label").get()), nullptr);
  EXPECT_EQ(canvasOf(*badge.get()), t.byId("canvas").getComponent<Canvas>());
  std::vector<ObjectRef> order;
  for (UiRect* e : t.world.ui().drawOrder()) order.push_back(e->objectRef());
  EXPECT_EQ(order, (std::vector<ObjectRef>{corner, panel, badge}));
}

TEST(UiLayoutTest, ScreenSizeMustBeFiniteAndPositive) {
  TestWorld t;
  EXPECT_THROW(t.world.ui().setScreenSize({0, 1920}), std::invalid_argument);
  EXPECT_THROW(t.world.ui().setScreenSize({1080, std::nanf("")}), std::invalid_argument);
  EXPECT_EQ(t.world.ui().screenSize(), (Vec2{1080, 1920}));
}

}  // namespace
