// A wandering character: whenever its navigation agent has no path, it walks to a random
// reachable point near itself, picked by the scene's GetPoint.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/parameter_memo.h"
#include "engine/registry.h"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace game {

class Ai : public engine::Component {
  CAPER_COMPONENT(Ai)

 private:
  engine::CompRef<engine::NavAgent> agent;  // the object's own agent, taken at start

 public:
  float radius = 0;  // search radius around the character; 0 uses GetPoint's Range
  engine::CompRef<engine::Animator> A_Animation;  // the object's own, taken at start

  void start() override;
  void update() override;

 private:
  engine::ParameterMemo walkSet_;  // "isWalk", set on every frame
};

}  // namespace game
