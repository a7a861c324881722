/*
 * Joins the names a component noted through need() into one log line, and looks up a collider by
 * its shape.
 */
#include "characters/CharacterLinks.h"

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/physics_components.h"
#include "engine/services/services.h"

namespace game {

// The list is not cleared, so a second call logs the same line again.
void MissingLinks::report() const {
  if (missing_.empty()) return;
  std::string line = std::string(component_.typeName()) + " on \"" + component_.object().name() + "\": missing ";
  for (std::size_t i = 0; i < missing_.size(); ++i) {
    if (i > 0) line += ", ";
    line += missing_[i];
  }
  component_.services().log->log(std::move(line));
}

engine::Collider* colliderOf(const engine::GameObject& object, const char* shape) {
  std::vector<engine::Collider*> all = object.getComponents<engine::Collider>();
  for (engine::Collider* c : all)
    if (c->shape == shape) return c;
  return all.empty() ? nullptr : all.front();
}

}  // namespace game
