/*
 * Passes the component and its collected missing items to reportMissingLinks.
 */
#include "world/WorldSupport.h"

#include "input/SceneLinks.h"

namespace game {

void SceneNeeds::report() const { reportMissingLinks(component_, missing_); }

}  // namespace game
