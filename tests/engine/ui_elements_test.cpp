/*
 * Checks the values UI elements and looks accept, from three directions: setters called in code,
 * fields loaded from scene JSON, and fields written by name at run time. Fill amounts are limited
 * to 0 to 1, rich text is split into styled runs, and named values such as colours and meshes are
 * turned into typed ones or refused with a message. The scene loader and the field writer report
 * problems as text, with an empty result for success, while the fill setter throws on nan.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/animator.h"
#include "engine/look.h"
#include "engine/ui/elements.h"
#include "support/test_world.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

TEST(UiElementsTest, FillAmountIsSinglePrecisionAndLimitedToZeroToOne) {
  Image image;
  EXPECT_EQ(image.fillAmount(), 1.0f);
  image.setFillAmount(0);
  // Fifty exact steps of 0.02 would make 1, but float rounding leaves the total just below it.
  // Step 51 goes past 1 and is cut to exactly 1, so a sum kept in another precision could finish
  // on a different step.
  for (int i = 1; i <= 50; ++i) {
    image.setFillAmount(image.fillAmount() + 0.02f);
    EXPECT_LT(image.fillAmount(), 1.0f) << "after " << i << " steps";
  }
  image.setFillAmount(image.fillAmount() + 0.02f);
  EXPECT_EQ(image.fillAmount(), 1.0f);
  image.setFillAmount(-0.5f);
  EXPECT_EQ(image.fillAmount(), 0.0f);
  // Comparisons with nan are false, so limiting alone might let it through; it is refused instead.
  EXPECT_THROW(image.setFillAmount(std::nanf("")), std::invalid_argument);

  // Scene values and run-time writes are limited the same way.
  TestWorld t;
  // An out-of-range number in a scene is no error: 3 loads without a message and ends as 1, just
  // as the later write of -2 ends as 0.
  ASSERT_EQ(t.load(R"({ "objects": [ { "id": "bar", "components": { "Image": { "fillAmount": 3 } } } ] })"),
            std::vector<std::string>{});
  Image* bar = t.byId("bar").getComponent<Image>();
  EXPECT_EQ(bar->fillAmount(), 1.0f);
  EXPECT_EQ(writeField(*bar, "fillAmount", -2), "");
  EXPECT_EQ(bar->fillAmount(), 0.0f);
}

TEST(UiElementsTest, RichTextPlainFormStripsOnlyKnownTags) {
  struct Case {
    const char* text;
    const char* plain;
  };
  // A tag that does not parse stays as text, such as a named colour, a colour of five digits, or a
  // size with no digits after its point. Its closer is still removed, so "<color=red>b</color>"
  // leaves "<color=red>b".
  const Case cases[] = {
      {"<b>100</b>$", "100$"},
      {"<color=#ff8800>Collect</color> <size=40>3</size>/<size=12.5>7</size>", "Collect 3/7"},
      {"<b><color=#FFFFFF>x</color></b></b></size>", "x"},          // stray closers are dropped
      {"<i>a</i> <color=red>b</color> <size=>c <size=1.>", "<i>a</i> <color=red>b <size=>c <size=1.>"},
      {"<color=#12345>5 < 6 <b", "<color=#12345>5 < 6 <b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    RichTextLabel label;
    label.setText(c.text);
    EXPECT_EQ(label.plainText(), c.plain) << c.text;
    EXPECT_EQ(label.text(), c.text);
  }
  // Tags may close out of order. After "</b>", run "e" loses bold but keeps green and size 30, and
  // once both remaining closers have passed, "f" has no style left.
  std::vector<TextRun> runs = parseRichText("a<b>b<color=#00ff00>c<size=30>d</b>e</color></size>f");
  Color green{0, 255, 0};
  EXPECT_EQ(runs, (std::vector<TextRun>{{"a", false, {}, {}},
                                        {"b", true, {}, {}},
                                        {"c", true, green, {}},
                                        {"d", true, green, 30.0f},
                                        {"e", false, green, 30.0f},
                                        {"f", false, {}, {}}}));
}

TEST(UiElementsTest, NamedValuesAreCheckedInTheScene) {
  struct Case {
    const char* component;
    const char* expected;
  };
  const Case cases[] = {
      {R"("TextLabel": { "color": "#ggffff" })", "field \"color\": expected a colour \"#rrggbb\""},
      {R"("TextLabel": { "align": "middle" })", "expected one of \"center\", \"left\", \"right\""},
      {R"("Image": { "fillMethod": "vertical" })", "expected one of \"none\", \"horizontal\", \"radial\""},
      {R"("Look": { "mesh": "cube" })", "expected one of \"box\", \"sphere\""},
      {R"("Animator": { "ints": { "isPunch": 1.5 } })", "(\"isPunch\" is not one)"},
      {R"("Animator": { "bools": { "isRun": 0 } })", "(\"isRun\" is not one)"},
  };
  for (const Case& c : cases) {
    std::string scene = std::string(R"({ "objects": [ { "id": "x", "components": { )") + c.component + " } } ] }";
    auto errors = checkScene(scene, "s.json");
    // One fault must give exactly one message; the assertion also stops the test before errors[0]
    // is read from an empty list.
    ASSERT_EQ(errors.size(), 1u) << c.component;
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
  }

  TestWorld t;
  ASSERT_EQ(t.load(R"({ "objects": [ { "id": "x", "components": {
      "RichTextLabel": { "text": "<b>5</b>$", "color": "#FF0080", "align": "left", "fontSize": 30 },
      "Look": { "mesh": "coin", "color": "#ffd700", "size": [0.5, 0.1, 0.5] } } } ] })"),
            std::vector<std::string>{});
  auto* label = t.byId("x").getComponent<RichTextLabel>();
  EXPECT_EQ(label->color, (Color{255, 0, 128}));
  EXPECT_EQ(label->align, TextAlign::Left);
  // Colours read back in lower case whatever case the scene used: "#FF0080" is stored as 255, 0,
  // 128 and comes out as "#ff0080".
  EXPECT_EQ(readField(*label, "color"), "#ff0080");
  auto* look = t.byId("x").getComponent<Look>();
  EXPECT_EQ(look->mesh, Mesh::Coin);
  EXPECT_EQ(readField(*look, "mesh"), "coin");
  EXPECT_EQ(writeField(*look, "mesh", "banana"), "expected one of \"box\", \"sphere\", \"capsule\", \"cylinder\", "
                                                 "\"plane\", \"character\", \"arrow\", \"coin\", \"text\", "
                                                 "\"guitar\", \"drum\", \"trumpet\", \"violin\", \"glyph\", found "
                                                 "the string \"banana\"");
}

}  // namespace
