// The campus's heads-up display on every screen shape a player brings, and the overview
// button's round trip: laid out by the scene's own scale rule and anchors, checked the way a
// player sees it (on screen, buttons apart, the player in view, the settings corner free).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../platform/web/src/hud_rects.h"
#include "../../platform/web/src/view_math.h"
#include "engine/camera.h"
#include "engine/ui/elements.h"
#include "engine/ui/ui_system.h"
#include "native/scenario_joystick.h"
#include "native/scenario_session.h"
#include "support/test_world.h"

namespace {

using engine::ObjectRef;
using engine::Vec2;
using engine::Vec3;
using testing_support::TestWorld;

std::string readCampus() {
  std::string file = std::string(CAPER_SOURCE_DIR) + "/scenes/campus.json";
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A view in CSS pixels with its safe-area insets (left, right, bottom, top).
struct Shape {
  const char* name;
  Vec2 view;
  engine::SafeInsets insets;
};
const Shape kShapes[] = {
    {"small portrait phone", {360, 780}, {}},
    {"notched portrait phone", {390, 844}, {0, 0, 34, 47}},
    {"large portrait phone", {430, 932}, {0, 0, 34, 59}},
    {"small landscape phone", {780, 360}, {}},
    {"notched landscape phone", {844, 390}, {47, 47, 21, 0}},
    {"large landscape phone", {932, 430}, {59, 59, 21, 0}},
    {"tablet portrait", {768, 1024}, {}},
    {"tablet landscape", {1024, 768}, {}},
    {"desktop", {1280, 720}, {}},
    {"large desktop", {1920, 1080}, {}},
};

// The panels that open in play, one situation at a time; a name starting with '!' is hidden.
const std::vector<std::vector<std::string>> kSituations = {
    {}, {"OptionPanel", "OptionPanel2"}, {"UpgradePanel"}, {"TaskPanel"}, {"OverviewBackBtn", "!OverviewBtn"}};

struct CampusHud {
  CampusHud() {
    errors = t.load(readCampus(), "campus.json");
    t.frames(2);
  }
  ObjectRef named(const std::string& name) { return t.world.findByName(name); }
  // Shows (or, for "!Name", hides) the situation's elements; undo puts them back.
  void open(const std::vector<std::string>& situation, bool undo = false) {
    for (const std::string& n : situation) {
      bool hide = n[0] == '!';
      named(hide ? n.substr(1) : n).get()->setActive(hide == undo);
    }
  }
  // Lays the HUD out for a shape as the browser host does; returns the canvas pixels per CSS pixel.
  float fit(const Shape& s) {
    engine::UiSystem& ui = t.world.ui();
    engine::CanvasScale scale = ui.scale();
    float k = scale.unitsPerViewPixel(s.view);
    ui.setScreenSize(scale.canvasSize(s.view));
    ui.setSafeInsets({s.insets.left * k, s.insets.right * k, s.insets.bottom * k, s.insets.top * k});
    return k;
  }
  // Where the middle of the player's body shows, in canvas pixels from the top-left.
  std::optional<web::ScreenPoint> playerPoint() {
    engine::Camera* cam = engine::Camera::current(t.world);
    if (!cam) return std::nullopt;
    Vec2 screen = t.world.ui().screenSize();
    web::Lens lens = web::saneLens(cam->fieldOfView, cam->nearClip, cam->farClip);
    web::Mat4 view = web::viewMatrix(cam->object().position(), cam->object().rotation());
    web::Mat4 proj = web::perspective(lens.fovY, screen.x / screen.y, lens.nearClip, lens.farClip);
    return web::projectToScreen(view, proj, named("Player").position() + Vec3{0, 0.9f, 0}, screen);
  }
  TestWorld t;
  std::vector<std::string> errors;
};

std::string describe(const web::HudBox& b) {
  std::ostringstream o;
  o << (b.object.get() ? b.object.get()->name() : "?") << " [" << b.x << ", " << b.y << " " << b.w << " x " << b.h << "]";
  return o.str();
}

TEST(CampusHudTest, EveryScreenShapeKeepsTheHudOnScreenApartAndOffThePlayer) {
  CampusHud c;
  ASSERT_EQ(c.errors, std::vector<std::string>{});
  for (const Shape& shape : kShapes) {
    float k = c.fit(shape);
    engine::UiSystem& ui = c.t.world.ui();
    Vec2 screen = ui.screenSize();
    engine::Rect safe = ui.safeRect();
    float safeTop = screen.y - safe.max.y;  // from the top, as the boxes are
    // The page's settings button: 48 CSS pixels square in the top-right corner of the safe area.
    web::HudBox corner{{}, safe.max.x - 48 * k, safeTop, 48 * k, 48 * k};
    for (const auto& situation : kSituations) {
      c.open(situation);
      c.t.frames(1);
      SCOPED_TRACE(std::string(shape.name) + " with " + (situation.empty() ? "nothing open" : situation.front()));
      std::vector<web::HudBox> boxes = web::hudBoxes(c.t.world);
      ASSERT_FALSE(boxes.empty());
      auto point = c.playerPoint();
      ASSERT_TRUE(point.has_value());
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const web::HudBox& b = boxes[i];
        EXPECT_TRUE(b.x >= safe.min.x - 0.5f && b.x + b.w <= safe.max.x + 0.5f && b.y >= safeTop - 0.5f &&
                    b.y + b.h <= screen.y - safe.min.y + 0.5f)
            << describe(b) << " leaves the safe area of a " << screen.x << " x " << screen.y << " canvas";
        EXPECT_FALSE(b.overlaps(corner)) << describe(b) << " takes the settings corner";
        EXPECT_FALSE(b.contains(point->x, point->y))
            << describe(b) << " covers the player at [" << point->x << ", " << point->y << "]";
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
          if (b.button && boxes[j].button) {
            EXPECT_FALSE(b.overlaps(boxes[j])) << describe(b) << " overlaps " << describe(boxes[j]);
          }
      }
      // What the HUD covers, sampled on a grid: well under half the screen.
      int covered = 0, samples = 0;
      for (float y = 5; y < screen.y; y += 10)
        for (float x = 5; x < screen.x; x += 10, ++samples)
          for (const web::HudBox& b : boxes)
            if (b.contains(x, y)) {
              ++covered;
              break;
            }
      float share = static_cast<float>(covered) / static_cast<float>(samples);
      EXPECT_LT(share, situation.empty() ? 0.25f : 0.4f);
      // The prank buttons sit in the lower half, under the thumb.
      for (const web::HudBox& b : boxes) {
        const engine::GameObject* parent = b.object.get()->parentObject();
        if (b.button && parent && parent->name().rfind("OptionPanel", 0) == 0) {
          EXPECT_GT(b.y + b.h / 2, screen.y / 2) << describe(b);
        }
      }
      c.open(situation, true);
    }
  }
}

TEST(CampusHudTest, TheOverviewButtonShowsTheCampusFromAboveAndComesBackWhileTheJoystickSteers) {
  using Outcome = engine::UiSystem::TapOutcome;
  native::SessionOptions options;
  options.scene = "campus";
  options.repoRoot = CAPER_SOURCE_DIR;
  native::Session session(options);
  session.start();
  engine::World& world = session.world();
  ObjectRef camera = world.findByName("Main Camera"), view = world.findByName("TransactionView");
  ObjectRef go = world.findByName("OverviewBtn"), back = world.findByName("OverviewBackBtn");
  ObjectRef player = world.findByName("Player");
  ASSERT_TRUE(camera && view && go && back && player);
  for (int i = 0; i < 5; ++i) session.frame();
  ASSERT_FALSE(back.activeInHierarchy());

  ASSERT_EQ(world.ui().tapElement(go), Outcome::Tapped);
  native::JoystickDriver stick(session);
  stick.press();
  session.frame();
  stick.aim({0, stick.reach()});
  Vec3 start = player.position();
  for (int i = 0; i < 66; ++i) session.frame();
  EXPECT_LT((camera.position() - view.position()).magnitude(), 0.01f) << "the camera is over the campus";
  EXPECT_FALSE(go.activeInHierarchy());
  EXPECT_TRUE(back.activeInHierarchy());
  EXPECT_GT((player.position() - start).magnitude(), 1.0f) << "the joystick steers while the overview shows";

  ASSERT_EQ(world.ui().tapElement(back), Outcome::Tapped);
  for (int i = 0; i < 70; ++i) session.frame();
  stick.release();
  session.frame();
  EXPECT_TRUE(go.activeInHierarchy());
  EXPECT_FALSE(back.activeInHierarchy());
  // Following again: the camera sits behind the player, where it walked to.
  Vec3 p = player.position(), cam = camera.position();
  EXPECT_NEAR(cam.x, p.x, 0.01f);
  EXPECT_NEAR(cam.z, p.z - 5.6f, 0.01f);
}

}  // namespace
