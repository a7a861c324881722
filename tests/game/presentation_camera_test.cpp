/*
 * Checks how the follow camera places itself from the character's position and its own settings,
 * and how it gives way to a fixed view and takes over again. The tests load a small scene, step
 * the world by frames or seconds and compare the camera's transform with values worked out by
 * hand. Order matters in the view tests: leaving saves the pose and switches following off, and
 * the return switches it on again only when its movement has ended.
 */
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/registry.h"
#include "presentation/CameraControllers.h"
#include "support/test_world.h"

using engine::Vec3;
using testing_support::TestWorld;

namespace {

void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The main camera carries the follow camera; `extra` is spliced into its CameraControllers.
struct CameraRig {
  // Passing `extra` replaces the default text, so a rig that does not mention isActive gets the
  // component's own default. The text must hold at least one field, because the JSON before it
  // ends in a comma.
  explicit CameraRig(const std::string& extra = R"("isActive": true)") {
    const std::string scene = R"({ "objects": [
      { "id": "player", "position": [10, 0, 20] },
      { "id": "view", "position": [-5, 30, -8], "euler": [60, 200, 0] },
      { "id": "cam", "name": "Main", "tag": "MainCamera", "position": [0, 3, 0], "euler": [0, 30, 0],
        "components": { "Camera": { "fieldOfView": 60 },
                        "CameraControllers": { "Player": "@player", "TransactionView": "@view", )" +
                              extra + R"( } } } ] })";
    const auto errors = t.load(scene);
    // A non-fatal check, because gtest's fatal ones return from the function and cannot be used in
    // a constructor.
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    cam = t.byId("cam");
    player = t.byId("player");
    follow = cam.getComponent<game::CameraControllers>();
    camera = cam.getComponent<engine::Camera>();
  }
  TestWorld t;
  engine::ObjectRef cam, player;
  game::CameraControllers* follow = nullptr;
  engine::Camera* camera = nullptr;
};

TEST(CameraControllersTest, PlacesBehindAndAboveWithTiltAndFieldOfView) {
  CameraRig rig;
  rig.t.frames(1);
  // With the player at (10, 0, 20), x is copied, y is the Height of 7.7 and z is 20 - 5.6 = 14.4,
  // 5.6 being the Distance.
  expectNear(rig.cam.position(), {10, 7.7f, 14.4f});
  const Vec3 e = rig.cam.eulerAngles();
  EXPECT_NEAR(e.x, 46.4, 1e-3);
  EXPECT_NEAR(e.y, 30, 1e-3);  // the camera keeps its own yaw
  EXPECT_NEAR(e.z, 0, 1e-3);
  EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 82.3f);

  // The height is absolute: only x and z follow the character.
  rig.player.setPosition({-4, 3, 1});
  rig.t.frames(1);
  expectNear(rig.cam.position(), {-4, 7.7f, 1 - 5.6f});

  // With the character still, a camera moved or turned by something else, or new settings,
  // are placed again on the next frame.
  rig.t.frames(3);
  rig.cam.setPosition({50, 50, 50});
  rig.t.frames(1);
  expectNear(rig.cam.position(), {-4, 7.7f, 1 - 5.6f});
  rig.cam.setEulerAngles({0, 120, 0});
  rig.t.frames(1);
  EXPECT_NEAR(rig.cam.eulerAngles().x, 46.4, 1e-3);
  EXPECT_NEAR(rig.cam.eulerAngles().y, 120, 1e-3);
  rig.follow->Height = 9;
  rig.follow->tiltAngle = 30;
  rig.t.frames(1);
  expectNear(rig.cam.position(), {-4, 9, 1 - 5.6f});
  EXPECT_NEAR(rig.cam.eulerAngles().x, 30, 1e-3);
}

TEST(CameraControllersTest, StaysStillUnlessActiveAndHasTheDefaults) {
  // Leaves isActive out, so its default of false keeps the camera at the scene's position and
  // field of view.
  CameraRig rig("\"Distance\": 5.6");
  rig.t.frames(5);
  EXPECT_EQ(rig.cam.position(), (Vec3{0, 3, 0}));
  EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 60);

  const engine::ClassInfo* info = engine::Registry::instance().find("CameraControllers");
  ASSERT_NE(info, nullptr);
  const auto& proto = *info->prototype;
  EXPECT_EQ(engine::readField(proto, "isActive"), false);
  EXPECT_EQ(engine::readField(proto, "Distance"), 5.6f);
  EXPECT_EQ(engine::readField(proto, "Height"), 7.7f);
  EXPECT_EQ(engine::readField(proto, "tiltAngle"), 46.4f);
  EXPECT_EQ(engine::readField(proto, "cameraFoV"), 82.3f);
}

TEST(CameraControllersTest, TransactionViewAndReturnResumeOnlyWhenTheTurnCompletes) {
  CameraRig rig;
  rig.t.frames(2);
  const Vec3 followPos = rig.cam.position();
  const Vec3 followAngle = rig.cam.eulerAngles();

  ASSERT_TRUE(engine::callOperation(*rig.follow, "ChangeToPurchaseView"));
  EXPECT_FALSE(rig.follow->isActive);
  EXPECT_EQ(rig.follow->DeltaPos, followPos);
  EXPECT_EQ(rig.follow->DeltaAngle, followAngle);
  rig.t.seconds(1.1);
  expectNear(rig.cam.position(), {-5, 30, -8});
  expectNear(rig.cam.eulerAngles(), rig.t.byId("view").eulerAngles());

  // Held at the view while the character walks on.
  rig.player.setPosition({40, 0, 50});
  rig.t.frames(3);
  expectNear(rig.cam.position(), {-5, 30, -8});

  ASSERT_TRUE(engine::callOperation(*rig.follow, "ChangeToPlayerView"));
  // The return lasts between 0.9 and 1.1 s: it is still under way here and has ended after the
  // further 0.2 s below.
  rig.t.seconds(0.9);
  EXPECT_FALSE(rig.follow->isActive);
  const Vec3 midway = rig.cam.position();
  EXPECT_GT(engine::distance(midway, {-5, 30, -8}), 1);
  // The saved pose is at (10, 7.7, 14.4), about 42 m from the follow position for the character's
  // new place, so this fails if following takes over too early.
  EXPECT_GT(engine::distance(midway, {40, 7.7f, 44.4f}), 1);

  rig.t.seconds(0.2);
  EXPECT_TRUE(rig.follow->isActive);
  // The next placement jumps to where the character is now, not to the saved pose.
  expectNear(rig.cam.position(), {40, 7.7f, 44.4f});
  EXPECT_NEAR(rig.cam.eulerAngles().y, followAngle.y, 1e-2);
}

TEST(CameraControllersTest, ReturnWithoutAnEarlierViewUsesTheSceneValues) {
  // No earlier call saves a pose here, so the return turns to the yaw of 90 given by the scene.
  // That yaw remains afterwards because following sets the tilt but keeps the yaw, while the
  // position is the follow one again.
  CameraRig rig(R"("DeltaPos": [1, 2, 3], "DeltaAngle": [0, 90, 0])");
  rig.t.frames(1);
  rig.follow->ChangeToPlayerView();
  rig.t.seconds(0.5);
  EXPECT_FALSE(rig.follow->isActive);
  rig.t.seconds(0.6);
  EXPECT_TRUE(rig.follow->isActive);
  expectNear(rig.cam.position(), {10, 7.7f, 14.4f});
  EXPECT_NEAR(rig.cam.eulerAngles().y, 90, 1e-2);
}

TEST(CameraControllersTest, MissingLinksAreReportedAndChangeNothing) {
  TestWorld t;
  ASSERT_TRUE(t.load(R"({ "objects": [ { "id": "cam", "name": "Rig", "position": [1, 2, 3],
      "components": { "CameraControllers": { "isActive": true } } } ] })")
                  .empty());
  t.frames(1);
  ASSERT_EQ(t.services.log.lines().size(), 1u);
  EXPECT_EQ(t.services.log.lines()[0],
            "CameraControllers on \"Rig\": missing Player (the character to follow), TransactionView (the pose of "
            "the transaction view), a live Camera tagged \"MainCamera\"");
  auto* follow = t.byId("cam").getComponent<game::CameraControllers>();
  follow->ChangeToPurchaseView();
  // A working ChangeToPurchaseView clears this flag; with the links missing the call leaves it
  // alone.
  EXPECT_TRUE(follow->isActive);
  t.frames(5);
  EXPECT_EQ(t.byId("cam").position(), (Vec3{1, 2, 3}));
}

}  // namespace
