// The prank victim: held still while the player is near, and reacting to a slap, kick, wedgie
// or pants pull with emoji, a set pose and a reaction animation held for 20 s.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/parameter_memo.h"
#include "engine/registry.h"
#include "engine/routine.h"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace game {

class Ai;
class PlayerController;

class aiController : public engine::Component {
  CAPER_COMPONENT(aiController)

 private:
  int AnimationIndex = 0;  // 1 while a reaction is under way

 public:
  float AI_healthValue = 0;
  engine::CompRef<engine::Animator> a_animator;

 private:
  engine::CompRef<PlayerController> _playerController;
  engine::CompRef<engine::NavAgent> _againt;
  engine::ParameterMemo walkSet_;  // "isWalk", set on every physics step in contact

 public:
  engine::ObjectRef lookFrontSide;  // faced for the slap and the pants pull
  engine::ObjectRef LookBackSide;   // faced for the kick and the wedgie
  engine::ObjectRef AiSetPosition;  // where the victim stands while reacting
  engine::ObjectRef Pants1;
  engine::ObjectRef Pants2;
  // 0 slap, 1 kick, 2 wedgie, 3 pants pull; 4 shows with every reaction.
  std::vector<engine::ObjectRef> emoji;

  void start() override;
  void contactStay(engine::Collider& other) override;
  void contactEnd(engine::Collider& other) override;

 private:
  engine::Routine ReturnAnimation();
  engine::Routine PantsPull();

  // Emoji `emojiIndex` and the shared one, the pants pull if asked, the pose at
  // AiSetPosition facing `lookAt`, the reaction animation `aiIndex`, then the 20 s hold.
  void React(std::size_t emojiIndex, engine::ObjectRef lookAt, int aiIndex, bool pantsPull);
  void SetOwnCollider(bool on);
  void SetWandering(bool on);
  void ShowEmoji(std::size_t index, bool visible);
  // The wanderer on this object, found once: SetWandering runs on every physics step the
  // player stands near, and an object's components keep their places once attached.
  Ai* wanderer();

  engine::CompRef<Ai> wanderer_;
};

}  // namespace game
