/*
 * Finds a destination by trial: RandomPoint() throws candidates around a centre and takes the
 * first that samplePosition() places on the mesh, while GetRandomPoint() chooses the centre, the
 * radius and the fallback.
 */
#include "characters/GetPoint.h"

#include "engine/nav_components.h"
#include "engine/world.h"

namespace game {

namespace {
constexpr int kAttempts = 30;
constexpr float kMaxSampleDistance = 1.0f;
constexpr int kAllAreas = -1;
}  // namespace

void GetPoint::describe(engine::ClassBuilder<GetPoint>& c) { c.field("Range", &GetPoint::Range); }
CAPER_REGISTER_COMPONENT(GetPoint)

void GetPoint::wake() { Instance = this; }

// A provider that woke later may hold the slot by now, and destroying this one must not clear it.
void GetPoint::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

engine::Vec3 GetPoint::GetRandomPoint(engine::ObjectRef point, float radius) {
  const engine::Vec3 origin = point.alive() ? point.position() : object().position();
  if (radius == 0) radius = Range;
  engine::Vec3 found;
  if (RandomPoint(origin, radius, found)) return found;
  return point.alive() ? point.position() : engine::Vec3{};
}

bool GetPoint::RandomPoint(engine::Vec3 center, float range, engine::Vec3& result) {
  engine::Random& random = *services().random;
  engine::NavigationBridge& navigation = world().navigation();
  for (int i = 0; i < kAttempts; ++i) {
    const engine::Vec3 s = random.insideUnitSphere();
    // The offset varies in height too, so over a flat mesh a candidate 5 above it finds nothing
    // within 1.0 and uses up a try.
    const engine::Vec3 candidate = center + s * range;
    engine::Vec3 hit;
    if (navigation.samplePosition(candidate, kMaxSampleDistance, kAllAreas, hit)) {
      result = hit;
      return true;
    }
  }
  result = {};
  return false;
}

}  // namespace game
