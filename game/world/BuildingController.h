// A building that opens as the player walks in (door swings open, body rises, floor swells
// and settles) and closes behind the player, with a puff of smoke shortly after.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/registry.h"
#include "engine/routine.h"

namespace game {

class BuildingController : public engine::Component {
  CAPER_COMPONENT(BuildingController)

  engine::ObjectRef Door;
  engine::ObjectRef Building;
  engine::ObjectRef Floor;
  engine::ObjectRef builsingUpPos;    // where Building goes when the player enters
  engine::ObjectRef BuildingDownPos;  // where Building goes when the player leaves
  engine::ObjectRef SmokeFX;
  float ScaleValue = 1;               // the floor's uniform scale once open

  void start() override;
  void contactBegin(engine::Collider& other) override;
  void contactEnd(engine::Collider& other) override;

  // Shows SmokeFX from 0.3 s to 0.8 s after it starts; every exit starts one of its own.
  engine::Routine smokeEffect();
};

}  // namespace game
