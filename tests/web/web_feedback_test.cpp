// The page's feedback watch on the campus: which cue each change of the game brings, a tap
// on a price the balance cannot pay is refused (and the element shaken) while one it can pay
// is a purchase, and the hints end once the player has walked and pranked.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../../platform/web/src/feedback.h"
#include "player/PlayerController.h"
#include "presentation/CameraControllers.h"
#include "support/test_world.h"

namespace {

using web::Cue;

std::string readScene(const std::string& file) {
  std::ifstream in(std::string(CAPER_SOURCE_DIR) + "/scenes/" + file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WebFeedbackTest, CuesFollowTheGameAndPriceTapsAreJudgedByTheBalance) {
  testing_support::TestWorld t;
  ASSERT_EQ(t.load(readScene("campus.json"), "campus.json"), std::vector<std::string>{});
  web::FeedbackWatch watch;
  std::vector<engine::ObjectRef> shaken;
  auto frame = [&] {
    t.frames(1);
    return watch.afterFrame(t.world, shaken);
  };
  EXPECT_EQ(frame(), std::vector<Cue>{}) << "the first frame is the baseline";
  auto& pc = *t.world.findComponent<game::PlayerController>();

  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<Cue> cues;
  };
  const Step steps[] = {
      {"an instrument picked up", [&] { pc.InstrumentValue += 1; }, {Cue::Instrument}},
      {"a coin picked up", [&] { pc.CurrentdollerValue += 20; }, {Cue::Coin}},
      {"money picked up", [&] { pc.CurrentdollerValue += 100; }, {Cue::Money}},
      {"a sale", [&] { pc.InstrumentValue -= 1; pc.CurrentdollerValue += 25; }, {Cue::Sale}},
      {"a zone bought", [&] { pc.LockedZ2 = 1; }, {Cue::Zone}},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(frame(), s.cues) << s.what;
  }

  // The speed-up asks $100: refused with less, bought with enough.
  engine::ObjectRef speed = t.world.findByName("SpeedUpBtn");
  engine::Vec2 at = speed.getComponent<engine::UiRect>()->screenRect().center();
  pc.CurrentdollerValue = 99;
  frame();
  EXPECT_FALSE(watch.affordable(*speed.get()));
  EXPECT_TRUE(watch.affordable(*t.world.findByName("Tasks").get())) << "no price, nothing to afford";
  watch.tapAt(t.world, at);
  t.world.ui().tapElement(speed);
  EXPECT_EQ(frame(), std::vector<Cue>{Cue::Refused});
  EXPECT_EQ(shaken, std::vector<engine::ObjectRef>{speed});
  EXPECT_EQ(pc.CurrentdollerValue, 99) << "the watch changes nothing";
  pc.CurrentdollerValue = 150;
  frame();
  EXPECT_TRUE(watch.affordable(*speed.get()));
  watch.tapAt(t.world, at);
  t.world.ui().tapElement(speed);
  EXPECT_EQ(frame(), std::vector<Cue>{Cue::Purchase});
  // An upgrade's buy button shows its price on its row.
  EXPECT_EQ(web::priceOf(*t.world.findByName("WedgieLock_BTN").get()), 300);
  // The lock on the wedgie prank shows its price; the slap beside it has none.
  EXPECT_EQ(web::priceOf(*t.world.findByName("LockedIcon").get()), 300);
  EXPECT_EQ(web::priceOf(*t.world.findByName("Slap_BTN").get()), std::nullopt);
  // The panels those prices lie on ask none: short of money, they are not dimmed, and a tap on
  // the shop's title is no refused purchase.
  pc.CurrentdollerValue = 10;
  frame();
  for (const char* panel : {"UpgradePanel", "OptionPanel"}) {
    EXPECT_EQ(web::priceOf(*t.world.findByName(panel).get()), std::nullopt) << panel;
    EXPECT_TRUE(watch.affordable(*t.world.findByName(panel).get())) << panel;
  }
  engine::ObjectRef shop = t.world.findByName("UpgradePanel");
  shop.get()->setActive(true);
  frame();
  watch.tapAt(t.world, t.world.findByName("UpgradeTitle").getComponent<engine::UiRect>()->screenRect().center());
  shaken.clear();
  EXPECT_EQ(frame(), std::vector<Cue>{});
  EXPECT_EQ(shaken, std::vector<engine::ObjectRef>{});
  shop.get()->setActive(false);

  // Hints: walking ends the first, which waits while the camera shows the overview; the prank
  // panel's hint shows until a prank is played.
  EXPECT_TRUE(watch.hints(t.world).walk);
  auto& camera = *t.world.findComponent<game::CameraControllers>();
  camera.isActive = false;
  EXPECT_FALSE(watch.hints(t.world).walk);
  EXPECT_FALSE(watch.hints(t.world).walked);
  camera.isActive = true;
  EXPECT_TRUE(watch.hints(t.world).walk);
  t.world.findByName("OptionPanel").get()->setActive(true);
  frame();
  EXPECT_TRUE(watch.hints(t.world).prank);
  pc.setAnimationIndex = 1;
  EXPECT_EQ(frame(), std::vector<Cue>{Cue::Prank});
  EXPECT_FALSE(watch.hints(t.world).prank);
  EXPECT_TRUE(watch.hints(t.world).pranked);
}

TEST(WebFeedbackTest, TheLoadingScreenHasNoWalkHint) {
  testing_support::TestWorld t;
  ASSERT_EQ(t.load(readScene("loading.json"), "loading.json"), std::vector<std::string>{});
  web::FeedbackWatch watch;
  std::vector<engine::ObjectRef> shaken;
  t.frames(1);
  watch.afterFrame(t.world, shaken);
  EXPECT_FALSE(watch.hints(t.world).walk);
  EXPECT_FALSE(watch.hints(t.world).prank);
}

}  // namespace
