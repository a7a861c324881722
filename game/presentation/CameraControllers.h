// The follow camera. After all frame updates it puts its object at a fixed height and a fixed
// distance on the -z side of the player's character, pitched down by `tiltAngle`, and sets the
// main camera's field of view. ChangeToPurchaseView tweens it to the transaction view and stops
// following; ChangeToPlayerView tweens it back and follows again once the turn has finished.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace game {

class CameraControllers : public engine::Component {
  CAPER_COMPONENT(CameraControllers)

  bool isActive = false;
  engine::ObjectRef Player;
  float Distance = 5.6f;    // 0..25
  float Height = 7.7f;      // 0..25, world y, not relative to the character
  float tiltAngle = 46.4f;  // 0..90, degrees of downward pitch
  float cameraFoV = 82.3f;  // 0..175, degrees, vertical
  engine::ObjectRef TransactionView;
  engine::Vec3 DeltaPos;
  engine::Vec3 DeltaAngle;

  void start() override;
  void afterUpdate() override;

  void ChangeToPurchaseView();
  void ChangeToPlayerView();

 private:
  // What the last placement read and wrote, for a camera without a parent. When it wrote the
  // pose it read, and the camera still holds it, a placement with the same target and settings
  // (the player standing still) would write it once more, so it is left out.
  struct Placement {
    engine::Vec3 target{};
    float height = 0, distance = 0, tilt = 0;
    engine::Quat rotationRead{};
    engine::Vec3 positionWritten{};
    engine::Quat rotationWritten{};
    bool valid = false;
  };
  bool unchangedSince(const Placement& last, engine::Vec3 target) const;
  Placement lastPlacement_;
};

}  // namespace game
