/*
 * Sends a character from one random point to the next. start() takes the agent and animator from
 * the character's own object, and update() then checks the agent: with a path the walk flag is on,
 * without one GetPoint is asked for a new destination.
 */
#include "characters/Ai.h"

#include "characters/ContactVolume.h"
#include "common/SceneNeeds.h"
#include "characters/GetPoint.h"
#include "engine/animator.h"
#include "engine/nav_components.h"
#include "engine/world.h"

namespace game {

// The range given for radius starts at 0, which must stay allowed because GetPoint reads 0 as its
// own Range.
void Ai::describe(engine::ClassBuilder<Ai>& c) {
  c.field("agent", &Ai::agent).field("radius", &Ai::radius).within(0, 1e6).field("A_Animation", &Ai::A_Animation);
}
CAPER_REGISTER_COMPONENT(Ai)

void Ai::start() {
  agent = engine::CompRef<engine::NavAgent>::of(getComponent<engine::NavAgent>());
  A_Animation = engine::CompRef<engine::Animator>::of(getComponent<engine::Animator>());
  SceneNeeds(*this)
      .need(agent.alive(), "a NavAgent on its object")
      .need(A_Animation.alive(), "an Animator on its object")
      .report();
}

void Ai::update() {
  engine::NavAgent* a = agent.get();
  if (!a) return;
  engine::Animator* animator = A_Animation.get();
  if (a->hasPath()) {
    if (animator) animator->setBool("isWalk", true, walkSet_);
    return;
  }
  // Without a provider (none in the scene, or it is gone) the character stays where it is.
  if (GetPoint* provider = GetPoint::Instance) a->setDestination(provider->GetRandomPoint(objectRef(), radius));
  if (animator) animator->setBool("isWalk", false, walkSet_);
}

}  // namespace game
