/*
 * Freezes the item by making its body kinematic when an object tagged Player touches it. Once the
 * touching object also carries a PlayerController, the flag makes contactBegin ignore whatever
 * comes later.
 */
#include "world/ItemController.h"

#include "engine/physics_components.h"
#include "engine/world.h"
#include "player/PlayerController.h"
#include "common/SaturatingMath.h"
#include "common/SceneNeeds.h"

namespace game {

void ItemController::describe(engine::ClassBuilder<ItemController>& c) {
  c.field("isAlReadyCollected", &ItemController::isAlReadyCollected);
}
CAPER_REGISTER_COMPONENT(ItemController)

void ItemController::start() {
  SceneNeeds(*this).need(getComponent<engine::Rigidbody>() != nullptr, "a Rigidbody on its object").report();
}

void ItemController::contactBegin(engine::Collider& other) {
  if (isAlReadyCollected) return;
  if (!other.object().compareTag("Player")) return;
  // Without a Rigidbody nothing is frozen, yet the touch below still counts as collected.
  if (engine::Rigidbody* body = getComponent<engine::Rigidbody>()) body->setKinematic(true);
  // A separate collider object of the character freezes the item without collecting it.
  if (other.object().getComponent<PlayerController>()) isAlReadyCollected = true;
}

}  // namespace game
