// A loose item that freezes in place the first time the player's character touches it.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

namespace game {

class ItemController : public engine::Component {
  CAPER_COMPONENT(ItemController)

  void start() override;
  void contactBegin(engine::Collider& other) override;

 private:
  // Set once an object carrying the PlayerController has touched the item.
  bool isAlReadyCollected = false;
};

}  // namespace game
