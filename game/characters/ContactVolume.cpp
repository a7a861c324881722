/*
 * Scans an object's colliders in order, so of two capsules the earlier is returned; callers must
 * handle null.
 */
#include "characters/ContactVolume.h"

#include <vector>

#include "engine/game_object.h"
#include "engine/physics_components.h"

namespace game {

engine::Collider* colliderOf(const engine::GameObject& object, const char* shape) {
  std::vector<engine::Collider*> all = object.getComponents<engine::Collider>();
  for (engine::Collider* c : all)
    if (c->shape == shape) return c;
  return all.empty() ? nullptr : all.front();
}

}  // namespace game
