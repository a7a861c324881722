// The provider of random destinations on the navigation mesh that every wanderer uses.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace game {

class GetPoint : public engine::Component {
  CAPER_COMPONENT(GetPoint)

  // The provider in use: each GetPoint stores itself here when it wakes (the last to wake
  // wins) and clears it when it is destroyed, so it never names a provider that is gone.
  static inline GetPoint* Instance = nullptr;

  float Range = 0;  // search radius when a caller passes radius 0

  void wake() override;
  void onDestroy() override;

  // A random reachable point within `radius` (0: Range) of `point`, or of this provider when
  // `point` is absent. When no sample lands on the mesh: `point`'s position, or (0, 0, 0).
  engine::Vec3 GetRandomPoint(engine::ObjectRef point = {}, float radius = 0);

 private:
  // Up to 30 tries at center + (a random point in the unit sphere) * range, each looking for
  // the mesh within 1.0 of the try; (0, 0, 0) and false after 30 misses.
  bool RandomPoint(engine::Vec3 center, float range, engine::Vec3& result);
};

}  // namespace game
