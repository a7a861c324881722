// A camera the host draws the 3D view from: the object's position and rotation, looking along
// its forward axis, with a vertical field of view in degrees.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

namespace engine {

class World;

class Camera : public Component {
  CAPER_COMPONENT(Camera)
  float fieldOfView = 60;  // vertical, degrees
  int priority = 0;        // the highest live one is drawn
  float nearClip = 0.1f;   // "near" in scene files
  float farClip = 500;     // "far" in scene files

  // Enabled and on an object that is active in hierarchy.
  bool live() const { return isActiveAndEnabled(); }
  void wake() override;
  void onDestroy() override;
  // The first live camera, in the order they woke (scene order), on an object tagged "MainCamera"; or nullptr.
  static Camera* main(World& world);
  // The view drawn: the live camera with the highest priority, the first to wake
  // among equals; or nullptr.
  static Camera* current(World& world);
};

}  // namespace engine
