/*
 * Animates a building as the player enters and leaves its trigger. Entering opens the door, moves
 * the body to its upper anchor and swells the floor before settling it at ScaleValue; leaving
 * reverses these moves and starts a routine that shows smoke for a moment. Colliders without the
 * Player tag are ignored.
 */
#include "world/BuildingController.h"

#include "engine/physics_components.h"
#include "engine/world.h"
#include "common/SaturatingMath.h"
#include "common/SceneNeeds.h"

namespace game {

namespace {
constexpr engine::Vec3 kDoorOpen{0, -60, 0};
constexpr engine::Vec3 kDoorClosed{0, 180, 0};
constexpr float kDoorSeconds = 0.3f;
constexpr float kBodySeconds = 0.3f;
constexpr float kFloorSwell = 1.6f;
constexpr float kFloorSwellSeconds = 0.3f;
constexpr float kFloorSettleSeconds = 0.3f;
constexpr float kFloorCloseSeconds = 0.2f;
// Equal to kBodySeconds, so the smoke appears about when the body reaches its lower anchor.
constexpr double kSmokeDelay = 0.3;
constexpr double kSmokeShown = 0.5;
}  // namespace

void BuildingController::describe(engine::ClassBuilder<BuildingController>& c) {
  c.field("Door", &BuildingController::Door)
      .field("Building", &BuildingController::Building)
      .field("Floor", &BuildingController::Floor)
      .field("builsingUpPos", &BuildingController::builsingUpPos)
      .field("BuildingDownPos", &BuildingController::BuildingDownPos)
      .field("SmokeFX", &BuildingController::SmokeFX)
      .field("ScaleValue", &BuildingController::ScaleValue);
}
CAPER_REGISTER_COMPONENT(BuildingController)

void BuildingController::start() {
  SceneNeeds(*this)
      .need(Door.alive(), "Door")
      .need(Building.alive(), "Building")
      .need(Floor.alive(), "Floor")
      .need(builsingUpPos.alive(), "builsingUpPos")
      .need(BuildingDownPos.alive(), "BuildingDownPos")
      .need(SmokeFX.alive(), "SmokeFX")
      .report();
}

void BuildingController::contactBegin(engine::Collider& other) {
  if (!other.object().compareTag("Player")) return;
  engine::TweenSystem& tweens = world().tweens();
  tweens.rotate(Door, kDoorOpen, kDoorSeconds);
  // The anchor is read now; if it moves later the body does not follow it.
  if (builsingUpPos) tweens.move(Building, builsingUpPos.position(), kBodySeconds);
  // The floor handle and its final scale are copied so that the callback needs nothing from this
  // component. ScaleValue is therefore fixed at entry, and a later change waits for the next one.
  engine::ObjectRef floor = Floor;
  const float settled = ScaleValue;
  // Two tweens in a row: the floor reaches 1.6 after 0.3 s and ScaleValue about 0.3 s later.
  tweens.scale(floor, kFloorSwell, kFloorSwellSeconds).onComplete([floor, settled] {
    if (engine::World* w = floor.world(); w && floor.alive()) w->tweens().scale(floor, settled, kFloorSettleSeconds);
  });
}

void BuildingController::contactEnd(engine::Collider& other) {
  if (!other.object().compareTag("Player")) return;
  // The routine runs alongside the tweens below, so its delay counts from the moment the player
  // leaves.
  startRoutine(smokeEffect());
  engine::TweenSystem& tweens = world().tweens();
  tweens.rotate(Door, kDoorClosed, kDoorSeconds);
  if (BuildingDownPos) tweens.move(Building, BuildingDownPos.position(), kBodySeconds);
  tweens.scale(Floor, 1.0f, kFloorCloseSeconds);
}

// Smoke is on from about 0.3 s to 0.8 s after the exit.
engine::Routine BuildingController::smokeEffect() {
  co_await engine::wait(kSmokeDelay);
  SmokeFX.setActive(true);
  co_await engine::wait(kSmokeShown);
  SmokeFX.setActive(false);
}

}  // namespace game
