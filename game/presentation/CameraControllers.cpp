/*
 * Keeps its object placed relative to the followed character and hands that object to tweens while
 * another view is shown. afterUpdate does the placing and runs only while isActive is set;
 * unchangedSince lets it skip a write that would change nothing. ChangeToPurchaseView clears the
 * flag and saves the current pose in DeltaPos and DeltaAngle, which ChangeToPlayerView later
 * tweens back to, so the first must have run before the second.
 */
#include "presentation/CameraControllers.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/world.h"
#include "common/SceneNeeds.h"

namespace game {

void CameraControllers::describe(engine::ClassBuilder<CameraControllers>& c) {
  c.field("isActive", &CameraControllers::isActive)
      .field("Player", &CameraControllers::Player)
      .field("Distance", &CameraControllers::Distance)
      .field("Height", &CameraControllers::Height)
      .field("tiltAngle", &CameraControllers::tiltAngle)
      .field("cameraFoV", &CameraControllers::cameraFoV)
      .field("TransactionView", &CameraControllers::TransactionView)
      .field("DeltaPos", &CameraControllers::DeltaPos)
      .field("DeltaAngle", &CameraControllers::DeltaAngle)
      .operation("ChangeToPurchaseView", &CameraControllers::ChangeToPurchaseView)
      .operation("ChangeToPlayerView", &CameraControllers::ChangeToPlayerView);
}
CAPER_REGISTER_COMPONENT(CameraControllers)

namespace {
constexpr float kViewChangeSeconds = 1.0f;
}

void CameraControllers::start() {
  // Only reports what the scene left out; following starts with the first placement.
  std::vector<std::string> missing;
  if (!Player) missing.emplace_back("Player (the character to follow)");
  if (!TransactionView) missing.emplace_back("TransactionView (the pose of the transaction view)");
  if (!engine::Camera::main(world())) missing.emplace_back("a live Camera tagged \"MainCamera\"");
  reportMissingLinks(*this, missing);
}

void CameraControllers::afterUpdate() {
  if (!isActive) return;
  // A character that is gone leaves the camera where it was.
  if (!Player) return;
  engine::GameObject& camera = object();
  const engine::Vec3 target = Player.position();
  const bool root = camera.parentObject() == nullptr;
  // A camera with a parent is placed on every pass, since its parent can move it while its local
  // pose stays the same.
  if (!root || !unchangedSince(lastPlacement_, target)) {
    // Read before the writes below, so that unchangedSince can tell whether the placement left the
    // rotation as it found it.
    const engine::Quat rotationRead = camera.localRotation();
    // With the defaults, a character at (2, 0, 10) puts the camera at (2, 7.7, 4.4).
    camera.setPosition({target.x, Height, target.z - Distance});
    const engine::Vec3 euler = camera.eulerAngles();
    // Only the pitch is replaced; yaw and roll are read back from the camera and kept.
    camera.setEulerAngles({tiltAngle, euler.y, euler.z});
    lastPlacement_ = {target,        Height, Distance, tiltAngle, rotationRead, camera.localPosition(),
                      camera.localRotation(), root};
  }
  // Set even when the placement was skipped, so a change to cameraFoV shows at once.
  if (engine::Camera* main = engine::Camera::main(world())) main->fieldOfView = cameraFoV;
}

bool CameraControllers::unchangedSince(const Placement& last, engine::Vec3 target) const {
  // Compares bits, not values: a NaN matches an identical NaN, while 0 and -0 count as different
  // and merely cost one more placement.
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  const engine::GameObject& camera = object();
  const engine::Quat rotation = camera.localRotation();
  return last.valid && same(last.target, target) && same(last.height, Height) && same(last.distance, Distance) &&
         same(last.tilt, tiltAngle) && same(last.rotationRead, rotation) && same(last.rotationWritten, rotation) &&
         same(last.positionWritten, camera.localPosition());
}

void CameraControllers::ChangeToPurchaseView() {
  // With no view to go to, the camera keeps following rather than freezing in place.
  if (!TransactionView) return;
  // Cleared before the tweens start, or afterUpdate would overwrite their pose each frame.
  isActive = false;
  engine::GameObject& camera = object();
  DeltaPos = camera.position();
  DeltaAngle = camera.eulerAngles();
  world().tweens().move(objectRef(), TransactionView.position(), kViewChangeSeconds);
  world().tweens().rotate(objectRef(), TransactionView.eulerAngles(), kViewChangeSeconds);
}

void CameraControllers::ChangeToPlayerView() {
  world().tweens().move(objectRef(), DeltaPos, kViewChangeSeconds);
  // The turn may outlast this component, so the callback holds a handle and checks it instead of
  // capturing this.
  const auto self = engine::CompRef<CameraControllers>::of(this);
  world()
      .tweens()
      .rotate(objectRef(), DeltaAngle, kViewChangeSeconds)
      .onComplete([self] {
        if (CameraControllers* controller = self.get()) controller->isActive = true;
      });
}

}  // namespace game
