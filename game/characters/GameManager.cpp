/*
 * Runs two timed jobs as routines that share no state. AiSpawner() loops from start() onwards, and
 * on each 3 s pass may place a copy of a random template, counting AiCount up towards zero.
 * ColseUpdardePanel() hides the panel held by PlayerController and starts desableCollider(), which
 * switches the upgrade area's box off for 1.5 s.
 */
#include "characters/GameManager.h"

#include <string>

#include "characters/ContactVolume.h"
#include "common/SceneNeeds.h"
#include "engine/physics_components.h"
#include "engine/world.h"
#include "player/PlayerController.h"

namespace game {

namespace {
constexpr double kSpawnInterval = 3.0;
constexpr double kAreaClosedSeconds = 1.5;
// The spawn rectangle: x in [-20, 1.5], z a whole number in [-1, 15], at height 1.
constexpr float kSpawnMinX = -20.0f;
constexpr float kSpawnMaxX = 1.5f;
constexpr int kSpawnMinZ = -1;
constexpr int kSpawnEndZ = 16;  // exclusive
constexpr float kSpawnY = 1.0f;
}  // namespace

void GameManager::describe(engine::ClassBuilder<GameManager>& c) {
  c.field("AiPlayerList", &GameManager::AiPlayerList)
      .field("AIPlayer", &GameManager::AIPlayer)
      .field("UpgradeArea", &GameManager::UpgradeArea)
      .field("Cam1", &GameManager::Cam1)
      .field("Cam2", &GameManager::Cam2)
      .field("AiCount", &GameManager::AiCount)
      .field("isAiCreating", &GameManager::isAiCreating)
      .field("_playerController", &GameManager::_playerController)
      .operation("ColseUpdardePanel", &GameManager::ColseUpdardePanel);
}
CAPER_REGISTER_COMPONENT(GameManager)

void GameManager::start() {
  startRoutine(AiSpawner());
  _playerController = engine::CompRef<PlayerController>::of(world().findComponent<PlayerController>());
  SceneNeeds(*this)
      .need(_playerController.alive(), "a PlayerController in the scene")
      .need(UpgradeArea.alive(), "UpgradeArea")
      .report();
}

engine::Routine GameManager::AiSpawner() {
  for (;;) {
    if (isAiCreating) {
      engine::Random& random = *services().random;
      // The draws come in the order template, x, z whatever the templates hold, so a seed
      // gives the same crowd positions.
      const int index = random.range(0, static_cast<int>(AIPlayer.size()));
      const float x = random.range(kSpawnMinX, kSpawnMaxX);
      const int z = random.range(kSpawnMinZ, kSpawnEndZ);
      // No index is below a size of 0, so an empty list gives an empty reference here instead of a
      // read past the end.
      const engine::ObjectRef chosen =
          static_cast<std::size_t>(index) < AIPlayer.size() ? AIPlayer[static_cast<std::size_t>(index)]
                                                            : engine::ObjectRef{};
      // Only a real copy moves AiCount. A pass that draws a dead entry leaves it alone, so the
      // spawner draws again 3 s later, and the flag keeps the log to one line.
      if (chosen.alive()) {
        AiPlayerList.push_back(world().instantiate(chosen, {x, kSpawnY, static_cast<float>(z)}));
        ++AiCount;
      } else if (!templateErrorReported_) {
        templateErrorReported_ = true;
        services().log->log("GameManager on \"" + object().name() + "\": AIPlayer " +
                            (AIPlayer.empty() ? std::string("holds no templates")
                                              : "entry " + std::to_string(index) + " names no object") +
                            "; no wanderer is created from it.");
      }
    }
    // Decided after the spawn, for the next pass. With AiCount at -2 and isAiCreating false, the
    // first pass only turns the flag on; copies come at about 3 s and 6 s, and the count of 0 then
    // turns it off.
    isAiCreating = AiCount < 0;
    co_await engine::wait(kSpawnInterval);
  }
}

void GameManager::ColseUpdardePanel() {
  // Without a player there is no panel to hide, but the area is still switched off for its 1.5 s.
  if (PlayerController* player = _playerController.get()) player->UpgradePanel.setActive(false);
  startRoutine(desableCollider());
}

engine::Routine GameManager::desableCollider() {
  engine::GameObject* area = UpgradeArea.get();
  if (!area) co_return;
  engine::Collider* box = colliderOf(*area, "box");
  if (!box) co_return;
  // Off, the area ends its contact with the player, so the panel stays shut meanwhile.
  const engine::CompRef<engine::Collider> collider = engine::CompRef<engine::Collider>::of(box);
  box->setEnabled(false);
  co_await engine::wait(kAreaClosedSeconds);
  // The collider may be gone after the wait, so it is reached through the handle and not through
  // box.
  if (engine::Collider* c = collider.get()) c->setEnabled(true);
}

}  // namespace game
