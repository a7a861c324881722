// The crowd spawner, which copies wanderer templates into the campus every 3 s while its
// count is below zero, and the close button of the upgrade panel.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/registry.h"
#include "engine/routine.h"

namespace game {

class PlayerController;

class GameManager : public engine::Component {
  CAPER_COMPONENT(GameManager)

  std::vector<engine::ObjectRef> AiPlayerList;  // every wanderer created, in creation order
  std::vector<engine::ObjectRef> AIPlayer;      // the wanderer templates
  engine::ObjectRef UpgradeArea;                // its box collider goes off while the panel closes

 private:
  engine::ObjectRef Cam1;
  engine::ObjectRef Cam2;
  int AiCount = 0;  // a start value of -N gives N wanderers
  bool isAiCreating = false;
  engine::CompRef<PlayerController> _playerController;

 public:
  void start() override;

  // Bound to the close button of the upgrade panel: hides the panel and keeps the upgrade
  // area from opening it again for 1.5 s.
  void ColseUpdardePanel();

 private:
  engine::Routine AiSpawner();
  engine::Routine desableCollider();

  bool templateErrorReported_ = false;
};

}  // namespace game
