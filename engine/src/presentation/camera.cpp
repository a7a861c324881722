/*
 * Cameras join the world's tracked set in wake and leave it in onDestroy; the two static lookups
 * scan that set and return null when no live camera qualifies.
 */
#include "engine/camera.h"

#include "engine/world.h"

namespace engine {

void Camera::describe(ClassBuilder<Camera>& c) {
  c.field("fieldOfView", &Camera::fieldOfView)
      .field("priority", &Camera::priority)
      .field("near", &Camera::nearClip)
      .field("far", &Camera::farClip);
}
CAPER_REGISTER_COMPONENT(Camera)

void Camera::wake() { world().track(*this); }
void Camera::onDestroy() { world().untrack(*this); }

Camera* Camera::main(World& world) {
  Camera* found = nullptr;
  world.forEachTracked<Camera>([&](Camera& c) {
    if (!found && c.live() && c.object().compareTag("MainCamera")) found = &c;
  });
  return found;
}

Camera* Camera::current(World& world) {
  Camera* best = nullptr;
  world.forEachTracked<Camera>([&](Camera& c) {
    // Strictly greater, so the first camera visited wins a tie: priorities 5, 5, 3 give the first
    // 5.
    if (c.live() && (!best || c.priority > best->priority)) best = &c;
  });
  return best;
}

}  // namespace engine
