/*
 * Loads small JSON scenes into a test world and checks two camera lookups, one by tag and one by
 * priority, as objects are switched on, off and destroyed. A separate test checks an audio
 * source's play state and what instantiating it carries over.
 */
#include <gtest/gtest.h>

#include "engine/audio_source.h"
#include "engine/camera.h"
#include "support/test_world.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// The main camera, a disabled camera of higher priority, and the purchase-view camera, hidden.
const char* kScene = R"({ "objects": [
  { "id": "other", "components": { "Camera": { "priority": 0 } } },
  { "id": "main", "tag": "MainCamera", "components": { "Camera": { "fieldOfView": 82.3, "priority": 0 } } },
  { "id": "off", "components": { "Camera": { "priority": 50 } } },
  { "id": "cam3", "active": false, "components": { "Camera": { "priority": 10, "near": 0.3, "far": 900 } } }
] })";

TEST(PresentationCameraTest, CurrentIsTheHighestLiveCameraWhileASecondOneShows) {
  TestWorld t;
  ASSERT_EQ(t.load(kScene), std::vector<std::string>{});
  // Left enabled, its priority of 50 would beat the 10 of cam3 and win every current() check
  // below.
  t.byId("off").getComponent<Camera>()->setEnabled(false);
  Camera* main = t.byId("main").getComponent<Camera>();
  Camera* other = t.byId("other").getComponent<Camera>();
  Camera* cam3 = t.byId("cam3").getComponent<Camera>();
  EXPECT_FLOAT_EQ(cam3->farClip, 900);
  EXPECT_EQ(Camera::main(t.world), main);
  EXPECT_EQ(Camera::current(t.world), other);  // equal priority: the first in scene order

  // Priority 10 now beats the 0 of the other two, while main() keeps following the tag.
  t.byId("cam3").setActive(true);
  t.frames(1);
  EXPECT_EQ(Camera::current(t.world), cam3);
  EXPECT_EQ(Camera::main(t.world), main);

  t.byId("cam3").setActive(false);
  t.byId("other").destroy();
  // No frame runs after the switch-off and the destroy, so the lookup must drop both at once.
  EXPECT_EQ(Camera::current(t.world), main);
  t.byId("main").setActive(false);
  EXPECT_EQ(Camera::main(t.world), nullptr);
  EXPECT_EQ(Camera::current(t.world), nullptr);
}

TEST(PresentationAudioTest, PlayCountsAndCopiesStartSilent) {
  TestWorld t;
  ASSERT_EQ(t.load(R"({ "templates": [ { "id": "s", "components": {
      "AudioSource": { "clip": "slap", "volume": 0.5, "loop": true } } } ] })"),
            std::vector<std::string>{});
  AudioSource* src = t.byId("s").getComponent<AudioSource>();
  src->play();
  src->play();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->playCount(), 2u);
  // Copied while the source is playing with a count of 2, so carried-over run-time state would
  // show.
  AudioSource* copy = t.world.instantiate(t.byId("s"), {}).getComponent<AudioSource>();
  EXPECT_EQ(copy->clip, "slap");
  EXPECT_TRUE(copy->loop);
  EXPECT_FALSE(copy->isPlaying());
  EXPECT_EQ(copy->playCount(), 0u);
  EXPECT_TRUE(callOperation(*src, "Stop"));
  EXPECT_FALSE(src->isPlaying());
}

}  // namespace
