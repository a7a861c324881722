// The browser overlay model: screen elements placed from the top-left, rich text turned into
// spans with the text escaped, images with their fills, disabled buttons, and world labels.
#include <gtest/gtest.h>

#include <functional>

#include "../../platform/web/src/hud_model.h"
#include "support/test_world.h"

namespace {

using testing_support::TestWorld;

// Each string goes through the engine's parser and then the page's writer, so a row checks the two
// together: what the parser doesn't take as a tag must reach the writer as plain text and come out
// escaped.
TEST(WebHudTest, RichTextBecomesSpansAndTextIsNeverMarkup) {
  struct Case {
    const char* text;
    const char* html;
  };
  // Colours come out in lower case whatever the input (#FF0000 gives #ff0000), and nested tags
  // merge into one span carrying both styles, in the order bold, then colour.
  const Case cases[] = {
      {"100$", "100$"},
      {"<b>Gym</b>", "<span style=\"font-weight:bold;\">Gym</span>"},
      {"<color=#FF0000>hot</color> & <size=40>big</size>",
       "<span style=\"color:#ff0000;\">hot</span> &amp; <span style=\"font-size:40px;\">big</span>"},
      {"<b><color=#00ff00>5</color></b>", "<span style=\"font-weight:bold;color:#00ff00;\">5</span>"},
      // Unknown tags are text, and text is escaped.
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"<img src=\"a\" onerror=x>", "&lt;img src=&quot;a&quot; onerror=x&gt;"},
      {"<size=12.5>s</size>", "<span style=\"font-size:12.5px;\">s</span>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(web::richTextHtml(engine::parseRichText(c.text)), c.html);
  }
}

TEST(WebHudTest, SpriteNamesGiveSafeClassesAndIcons) {
  // Names are lowered and prefixed. One holding a space or a quote gives no class at all, since it
  // would otherwise split into two classes or close the attribute it is written into.
  EXPECT_EQ(web::spriteClass("joystick_circle"), "sp-joystick_circle");
  EXPECT_EQ(web::spriteClass("Top_Bar"), "sp-top_bar");
  EXPECT_EQ(web::spriteClass("a b"), "");
  EXPECT_EQ(web::spriteClass("x\" onclick=\"y"), "");
  EXPECT_EQ(web::spriteClass(""), "");
  EXPECT_STREQ(web::spriteIcon("btn_slap"), web::spriteIcon("slap"));
  EXPECT_STREQ(web::spriteIcon("icon_wallet"), web::spriteIcon("wallet"));
  // Without this the two equalities above would also pass if every icon were empty.
  EXPECT_STRNE(web::spriteIcon("slap"), "");
  EXPECT_STREQ(web::spriteIcon("panel"), "");
}

// The scene shared by the tests below. The camera stands at z = -10 facing +z, so "price" at z = 2
// is 12 ahead of it and "behind" at z = -20 is 10 at its back. Moving any of these changes the
// numbers expected further down.
const char* kHud = R"({ "objects": [
  { "id": "ui", "components": { "Canvas": { "referenceWidth": 1000 } } },
  { "id": "bar", "parent": "ui", "components": {
      "UiRect": { "size": [400, 50], "anchor": [0.5, 1], "anchoredPosition": [0, -100] },
      "Image": { "color": "#112233", "fillMethod": "horizontal", "fillAmount": 0.25 } } },
  { "id": "ring", "parent": "ui", "components": {
      "UiRect": { "size": [100, 100], "anchor": [0, 0], "anchoredPosition": [100, 100] },
      "Image": { "color": "#ffffff", "fillMethod": "radial", "fillAmount": 0.5 } } },
  { "id": "slap", "parent": "ui", "components": {
      "UiRect": { "size": [120, 120], "anchor": [1, 0], "anchoredPosition": [-100, 100] },
      "Image": { "color": "#ff0000", "sprite": "btn_slap" },
      "Button": { "interactable": false } } },
  { "id": "buy", "parent": "ui", "components": {
      "UiRect": { "size": [200, 100], "anchor": [0.5, 0.5] },
      "Image": { "color": "#00aa00", "sprite": "btn_buy" }, "Button": {} } },
  { "id": "buy_text", "parent": "buy", "components": {
      "UiRect": { "size": [200, 100] }, "TextLabel": { "text": "<$300>", "fontSize": 40, "align": "left" } } },
  { "id": "hidden", "parent": "ui", "active": false, "components": { "UiRect": {}, "Image": {} } },
  { "id": "camera", "position": [0, 0, -10], "components": { "Camera": {} } },
  { "id": "price", "position": [0, 0, 2], "components": { "RichTextLabel": { "text": "<b>100</b>$", "fontSize": 64 } } },
  { "id": "behind", "position": [0, 0, -20], "components": { "TextLabel": { "text": "x" } } }
] })";

// The result points into the given vector, so it holds only while that vector lives unchanged. It
// is null when the object has no element, which is why callers assert before reading it.
const web::HudElement* find(const std::vector<web::HudElement>& all, engine::ObjectRef ref) {
  for (const auto& e : all)
    if (e.object == ref) return &e;
  return nullptr;
}

TEST(WebHudTest, ElementsArePlacedFromTheTopLeftInDrawOrderWithTheirLook) {
  TestWorld t;
  ASSERT_EQ(t.load(kHud), std::vector<std::string>{});
  // The width equals the canvas's referenceWidth, so scene units are pixels here: the bar's 400
  // stays 400.
  t.world.ui().setScreenSize({1000, 2000});
  t.frames(1);
  std::vector<web::HudElement> hud = web::collectHud(t.world);
  // These are bar, ring, slap, buy and buy_text. The world labels, which have no canvas above
  // them, are not among them.
  ASSERT_EQ(hud.size(), 5u);  // the hidden element is left out
  for (std::size_t i = 1; i < hud.size(); ++i) EXPECT_GT(hud[i].order, hud[i - 1].order);

  const web::HudElement* bar = find(hud, t.byId("bar"));
  ASSERT_NE(bar, nullptr);
  // Centre at y = 2000 - 100 from the bottom: its top edge is 75 px below the top of the screen.
  EXPECT_FLOAT_EQ(bar->x, 300);
  EXPECT_FLOAT_EQ(bar->y, 75);
  EXPECT_FLOAT_EQ(bar->w, 400);
  EXPECT_FLOAT_EQ(bar->h, 50);
  // Both colours stop at the same 25%, which makes a sharp edge at the fill amount rather than a
  // blend.
  EXPECT_EQ(bar->background, "linear-gradient(90deg,#112233 25%,transparent 25%)");
  EXPECT_FALSE(bar->button);

  const web::HudElement* ring = find(hud, t.byId("ring"));
  ASSERT_NE(ring, nullptr);
  // A radial fill is an angle: 0.5 of 360 degrees is 180.
  EXPECT_EQ(ring->background, "conic-gradient(#ffffff 180deg,transparent 180deg)");
  // The ring's centre is 100 above the bottom and half its height is 50, so its top edge lies 150
  // above the bottom.
  EXPECT_FLOAT_EQ(ring->y, 2000 - 150);

  const web::HudElement* slap = find(hud, t.byId("slap"));
  ASSERT_NE(slap, nullptr);
  EXPECT_TRUE(slap->button);
  // A button that can't be pressed is still listed as a button, with the flag set beside it.
  EXPECT_TRUE(slap->disabled);
  EXPECT_NE(slap->icon, "");
  EXPECT_EQ(slap->background, "#ff0000");

  // A button with a text child shows the text, not an icon; the text is escaped.
  const web::HudElement* buy = find(hud, t.byId("buy"));
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(buy->icon, "");
  EXPECT_FALSE(buy->disabled);
  const web::HudElement* buyText = find(hud, t.byId("buy_text"));
  ASSERT_NE(buyText, nullptr);
  EXPECT_TRUE(buyText->hasText);
  EXPECT_EQ(buyText->html, "&lt;$300&gt;");
  EXPECT_EQ(buyText->align, 1);
  EXPECT_FLOAT_EQ(buyText->fontSize, 40);
}

TEST(WebHudTest, WorldLabelsFollowTheirObjectAndHideBehindTheCamera) {
  TestWorld t;
  ASSERT_EQ(t.load(kHud), std::vector<std::string>{});
  t.frames(1);
  engine::Vec2 screen{1000, 2000};
  web::Mat4 view = web::viewMatrix({0, 0, -10}, {});
  // The aspect 0.5 is the screen's 1000 / 2000. The matrices repeat the scene camera's position by
  // hand, because worldLabelOf works from what it is passed.
  web::Mat4 proj = web::perspective(60, 0.5f, 0.1f, 500);

  auto price = web::worldLabelOf(*t.byId("price").get(), &view, &proj, screen);
  ASSERT_TRUE(price.has_value());
  EXPECT_TRUE(price->visible);
  // The label lies on the camera's axis, so it lands in the middle of the screen.
  EXPECT_NEAR(price->x, 500, 0.5f);
  EXPECT_NEAR(price->y, 1000, 0.5f);
  // Scale is the reference distance over the distance to the camera, here 2 - (-10) = 12, so a
  // label twice as far is half as big.
  EXPECT_FLOAT_EQ(price->scale, web::kLabelReferenceDistance / 12);
  EXPECT_EQ(price->html, "<span style=\"font-weight:bold;\">100</span>$");

  auto behind = web::worldLabelOf(*t.byId("behind").get(), &view, &proj, screen);
  // A world label that can't be seen still returns a value, with visible false. An empty result
  // means the object has no world label to place.
  ASSERT_TRUE(behind.has_value());
  EXPECT_FALSE(behind->visible);

  t.byId("price").setActive(false);
  auto hidden = web::worldLabelOf(*t.byId("price").get(), &view, &proj, screen);
  ASSERT_TRUE(hidden.has_value());
  EXPECT_FALSE(hidden->visible);

  // Labels under a Canvas belong to the overlay, and with no camera nothing is placed.
  EXPECT_FALSE(web::worldLabelOf(*t.byId("buy_text").get(), &view, &proj, screen).has_value());
  auto noCamera = web::worldLabelOf(*t.byId("behind").get(), nullptr, nullptr, screen);
  ASSERT_TRUE(noCamera.has_value());
  EXPECT_FALSE(noCamera->visible);
}

// The host keeps the labels' markup between frames: it must follow every change of a label's
// text and colour as a fresh reading does, and one object's entry must not answer for another.
TEST(WebHudTest, KeptLabelMarkupFollowsTextAndColourChanges) {
  TestWorld t;
  ASSERT_EQ(t.load(kHud), std::vector<std::string>{});
  t.frames(1);
  engine::Vec2 screen{1000, 2000};
  web::Mat4 view = web::viewMatrix({0, 0, -10}, {});
  web::Mat4 proj = web::perspective(60, 0.5f, 0.1f, 500);
  engine::GameObject& price = *t.byId("price").get();
  engine::GameObject& behind = *t.byId("behind").get();
  auto* rich = price.getComponent<engine::RichTextLabel>();
  ASSERT_NE(rich, nullptr);
  // The steps run in order on the same label, each starting from what the last one left. Text
  // changes through its setter but colour is written straight to the field, so the memo has to
  // notice that change without being told. No frame runs between a change and the reading.
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"as loaded", [] {}},
      {"new text", [&] { rich->setText("<color=#00ff00>250</color>$ <b>&</b>"); }},
      {"new colour", [&] { rich->color = engine::Color{10, 20, 30}; }},
      {"the same again", [] {}},
      {"empty text", [&] { rich->setText(""); }},
  };
  // One memo must outlive all the steps. Made inside the loop, it would be empty at each reading
  // and could never give a stale answer.
  web::LabelTextMemo memo;
  for (const Step& step : steps) {
    step.change();
    // "behind" keeps its text while "price" changes, and both share the memo, so an entry
    // answering for the wrong object shows up as a difference from the fresh reading.
    for (engine::GameObject* o : {&price, &behind}) {
      auto kept = web::worldLabelOf(*o, &view, &proj, screen, &memo);
      auto fresh = web::worldLabelOf(*o, &view, &proj, screen);
      ASSERT_TRUE(kept && fresh) << step.what;
      EXPECT_EQ(kept->html, fresh->html) << step.what << " " << o->name();
      EXPECT_EQ(kept->textColor, fresh->textColor) << step.what << " " << o->name();
      EXPECT_EQ(kept->fontSize, fresh->fontSize) << step.what << " " << o->name();
    }
  }
}

}  // namespace
