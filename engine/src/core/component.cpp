/*
 * Passes a component's requests on to its object's world: a change of enabled state is reported
 * there, and routines run in the world's scheduler while the component keeps their ids to stop
 * them together.
 */
#include "engine/component.h"

#include <algorithm>

#include "engine/world.h"

namespace engine {

ObjectRef Component::objectRef() const { return object_->ref(); }
World& Component::world() const { return object_->world(); }
Services& Component::services() const { return object_->world().services(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  // The flag changes before the world is told, so code run in answer reads the new state.
  enabled_ = on;
  object_->world().onComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

RoutineId Component::startRoutine(Routine routine) {
  auto& scheduler = world().routines();
  // Forget routines that have finished so the list stays short.
  if (routines_.size() >= 16)
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [&](RoutineId id) { return !scheduler.running(id); }),
                    routines_.end());
  RoutineId id = scheduler.start(std::move(routine), this);
  // A routine already over when start returns is not listed, though the caller still gets its id.
  if (scheduler.running(id)) routines_.push_back(id);
  return id;
}

void Component::stopRoutine(RoutineId id) { world().routines().stop(id); }

void Component::stopAllRoutines() {
  auto& scheduler = world().routines();
  for (RoutineId id : routines_) scheduler.stop(id);
  routines_.clear();
}

}  // namespace engine
