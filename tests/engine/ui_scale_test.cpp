// The canvas scale rules, safe-area insets, the landscape placement and the tap switch.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/ui/canvas_scale.h"
#include "engine/ui/elements.h"
#include "engine/ui/ui_system.h"
#include "support/test_world.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

TEST(UiScaleTest, EachRuleSizesTheCanvasForPortraitAndLandscapeViews) {
  struct Case {
    ScaleRule rule;
    Vec2 view;
    Vec2 canvas;
  };
  const Vec2 ref{1080, 1920};
  const Case cases[] = {
      {ScaleRule::MatchWidth, {390, 844}, {1080, 2337.23f}},
      {ScaleRule::MatchWidth, {844, 390}, {1080, 499.05f}},  // why landscape needs another rule
      {ScaleRule::MatchHeight, {390, 844}, {887.20f, 1920}},
      {ScaleRule::ShorterSide, {390, 844}, {1080, 2337.23f}},
      {ScaleRule::ShorterSide, {844, 390}, {2337.23f, 1080}},
      {ScaleRule::ShorterSide, {1920, 1080}, {1920, 1080}},
  };
  for (const Case& c : cases) {
    CanvasScale s{c.rule, ref};
    Vec2 size = s.canvasSize(c.view);
    EXPECT_NEAR(size.x, c.canvas.x, 0.05f) << static_cast<int>(c.rule) << " " << c.view.x;
    EXPECT_NEAR(size.y, c.canvas.y, 0.05f) << static_cast<int>(c.rule) << " " << c.view.x;
    // The view's bottom-right corner is the canvas's right edge at y 0; its top-left the top.
    Vec2 corner = s.canvasPoint({c.view.x, c.view.y}, c.view);
    EXPECT_NEAR(corner.x, size.x, 0.05f);
    EXPECT_NEAR(corner.y, 0, 0.05f);
    EXPECT_NEAR(s.canvasPoint({0, 0}, c.view).y, size.y, 0.05f);
  }
  // A cap: a tablet's canvas grows past the reference rather than its buttons past a finger.
  CanvasScale capped{ScaleRule::ShorterSide, ref, 0.5f};
  EXPECT_EQ(capped.canvasSize({768, 1024}), (Vec2{1536, 2048}));
  EXPECT_NEAR(capped.canvasSize({390, 844}).x, 1080, 0.05f) << "a phone is under the cap";
  EXPECT_THROW(CanvasScale{}.canvasSize({0, 10}), std::invalid_argument);
  EXPECT_THROW((CanvasScale{ScaleRule::ShorterSide, {1080, NAN}}.canvasSize({10, 10})), std::invalid_argument);
}

// "corner" in the top-right corner, "backdrop" over the whole screen's bottom, "bar" with a
// landscape placement of its own and a child that follows its size.
const char* kScene = R"({
  "objects": [
    { "id": "canvas", "components": { "Canvas": { "referenceWidth": 1080, "referenceHeight": 1920,
                                                   "scaleRule": "shorter" } } },
    { "id": "corner", "parent": "canvas", "components": {
        "UiRect": { "size": [80, 80], "anchor": [1, 1], "anchoredPosition": [-40, -40] } } },
    { "id": "backdrop", "parent": "canvas", "components": {
        "UiRect": { "size": [100, 100], "anchor": [0, 0], "anchoredPosition": [50, 50], "ignoreSafeArea": true } } },
    { "id": "bar", "parent": "canvas", "components": {
        "UiRect": { "size": [1000, 200], "anchor": [0.5, 0], "anchoredPosition": [0, 100] },
        "LandscapeRect": { "size": [400, 600], "anchor": [1, 0], "anchoredPosition": [-200, 300] } } },
    { "id": "tip", "parent": "bar", "components": {
        "UiRect": { "size": [10, 10], "anchor": [1, 1] } } }
  ]
})";

Vec2 xy(Vec3 v) { return {v.x, v.y}; }

TEST(UiScaleTest, SafeInsetsAndLandscapePlacementRelayAtOnce) {
  TestWorld t;
  ASSERT_EQ(t.load(kScene), std::vector<std::string>{});
  UiSystem& ui = t.world.ui();
  EXPECT_EQ(ui.scale().rule, ScaleRule::ShorterSide);
  ui.setScreenSize({1080, 2337});
  ui.setSafeInsets({0, 0, 60, 140});
  t.frames(1);
  ObjectRef corner = t.byId("corner"), backdrop = t.byId("backdrop"), bar = t.byId("bar"), tip = t.byId("tip");
  EXPECT_EQ(xy(corner.position()), (Vec2{1040, 2337 - 140 - 40}));
  EXPECT_EQ(xy(backdrop.position()), (Vec2{50, 50})) << "a backdrop ignores the insets";
  EXPECT_EQ(xy(bar.position()), (Vec2{540, 160}));
  EXPECT_EQ(xy(tip.position()), (Vec2{1040, 260}));
  EXPECT_EQ(bar.getComponent<UiRect>()->screenRect().size(), (Vec2{1000, 200}));

  // A turn to landscape: the bar takes its landscape placement and size; the child follows.
  ui.setScreenSize({2337, 1080});
  ui.setSafeInsets({120, 120, 40, 0});
  EXPECT_TRUE(ui.landscape());
  EXPECT_EQ(xy(bar.position()), (Vec2{2337 - 120 - 200, 40 + 300}));
  EXPECT_EQ(bar.getComponent<UiRect>()->screenRect().size(), (Vec2{400, 600}));
  EXPECT_EQ(xy(tip.position()), (Vec2{2337 - 120 - 200 + 200, 340 + 300}));
  EXPECT_EQ(xy(corner.position()), (Vec2{2337 - 120 - 40, 1040}));
  // And back.
  ui.setScreenSize({1080, 2337});
  EXPECT_EQ(bar.getComponent<UiRect>()->screenRect().size(), (Vec2{1000, 200}));

  // Insets that leave nothing, or are not numbers, are refused and change nothing.
  SafeInsets kept = ui.safeInsets();
  EXPECT_THROW(ui.setSafeInsets({600, 600, 0, 0}), std::invalid_argument);
  EXPECT_THROW(ui.setSafeInsets({-1, 0, 0, 0}), std::invalid_argument);
  EXPECT_THROW(ui.setSafeInsets({0, 0, NAN, 0}), std::invalid_argument);
  EXPECT_EQ(ui.safeInsets(), kept);
}

// A view button that swaps itself for its back button and back; each press calls its
// operation once, and the button shown ignores taps for its hold-off.
const char* kSwitchScene = R"({
  "objects": [
    { "id": "canvas", "components": { "Canvas": {} } },
    { "id": "go", "parent": "canvas", "components": {
        "UiRect": { "size": [100, 100], "anchor": [0.5, 0.5] },
        "Button": {},
        "TapSwitch": { "show": "@back", "hide": "@go", "holdOff": 1 } } },
    { "id": "back", "parent": "canvas", "active": false, "components": {
        "UiRect": { "size": [100, 100], "anchor": [0.5, 0.5] },
        "Button": {},
        "TapSwitch": { "show": "@go", "hide": "@back", "holdOff": 1 } } }
  ]
})";

TEST(UiScaleTest, TapSwitchSwapsButtonsAndHoldsOffQuickRepeats) {
  using Outcome = UiSystem::TapOutcome;
  TestWorld t;
  ASSERT_EQ(t.load(kSwitchScene), std::vector<std::string>{});
  UiSystem& ui = t.world.ui();
  ObjectRef go = t.byId("go"), back = t.byId("back");
  t.frames(1);
  EXPECT_EQ(ui.tapElement(go), Outcome::Tapped);
  t.frames(1);
  EXPECT_FALSE(go.get()->activeSelf());
  EXPECT_TRUE(back.get()->activeSelf());
  EXPECT_EQ(ui.tapElement(back), Outcome::NotInteractable) << "held off just after it showed";
  t.seconds(1.1f);
  EXPECT_EQ(ui.tapElement(back), Outcome::Tapped);
  t.frames(1);
  EXPECT_TRUE(go.get()->activeSelf());
  EXPECT_FALSE(back.get()->activeSelf());
}

}  // namespace
