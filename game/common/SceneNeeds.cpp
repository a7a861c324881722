/*
 * Joins the names of the missing things into one comma-separated log line, for SceneNeeds::report
 * and for components that fill the list themselves.
 */
#include "common/SceneNeeds.h"

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/services/services.h"

namespace game {

void reportMissingLinks(const engine::Component& component, const std::vector<std::string>& missing) {
  if (missing.empty()) return;
  std::string line = std::string(component.typeName()) + " on \"" + component.object().name() + "\": missing ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) line += ", ";
    line += missing[i];
  }
  component.services().log->log(std::move(line));
}

}  // namespace game
