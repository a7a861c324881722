/*
 * Steps the loading screen frame by frame to check that its bar fills by 0.02 a frame and that the
 * request for scene 1 comes only with the full bar. A second scene without a bar shows that the
 * request does not depend on one.
 */
#include <gtest/gtest.h>

#include "engine/ui/elements.h"
#include "presentation/LoadingManager.h"
#include "support/test_world.h"

using testing_support::TestWorld;

namespace {

TEST(LoadingManagerTest, BarStartsEmptyAndIsFullAtTheFiftyFirstFrame) {
  TestWorld t;
  ASSERT_TRUE(t.load(R"({ "name": "loading", "index": 0, "objects": [
      { "id": "bar", "components": { "Image": { "fillAmount": 0.7 } } },
      { "id": "loader", "components": { "LoadingManager": { "LoadingBar": "@bar" } } } ] })")
                  .empty());
  auto* bar = t.byId("bar").getComponent<engine::Image>();
  ASSERT_NE(t.byId("loader").getComponent<game::LoadingManager>(), nullptr);

  t.frames(1);
  EXPECT_EQ(bar->fillAmount(), 0.02f);  // from 0, whatever the scene gave

  // Added up in the same float steps as the bar, so exact comparison works. Fifty steps of 0.02f
  // end just below 1, which is why filling the bar takes a fifty-first frame.
  float expected = 0.02f;
  for (int frame = 2; frame <= 50; ++frame) {
    t.frames(1);
    expected += 0.02f;
    ASSERT_EQ(bar->fillAmount(), expected) << "frame " << frame;
    ASSERT_FALSE(t.world.pendingSceneLoad().has_value()) << "frame " << frame;
  }
  EXPECT_LT(bar->fillAmount(), 1.0f);

  t.frames(1);
  EXPECT_EQ(bar->fillAmount(), 1.0f);
  EXPECT_EQ(t.world.pendingSceneLoad(), 1);

  // Asked again on every frame until the host replaces the scene.
  t.world.clearPendingSceneLoad();
  t.frames(1);
  EXPECT_EQ(t.world.pendingSceneLoad(), 1);
  EXPECT_EQ(bar->fillAmount(), 1.0f);
}

TEST(LoadingManagerTest, MissingBarIsReportedAndTheCampusStillLoads) {
  TestWorld t;
  const auto errors = t.load(R"({ "objects": [ { "id": "loader", "name": "Loader",
      "components": { "LoadingManager": {} } } ] })");
  ASSERT_TRUE(errors.empty()) << errors.front();
  // With no bar to fill there is no wait: one frame both logs the missing link and asks for the
  // scene.
  t.frames(1);
  EXPECT_EQ(t.services.log.lines(),
            std::vector<std::string>{"LoadingManager on \"Loader\": missing LoadingBar (an object with an Image)"});
  EXPECT_EQ(t.world.pendingSceneLoad(), 1);
}

}  // namespace
