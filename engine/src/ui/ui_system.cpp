#include "engine/ui/ui_system.h"

#include "engine/world.h"

namespace engine {

void UiSystem::dispatchPending() { pending_.clear(); }

}  // namespace engine
