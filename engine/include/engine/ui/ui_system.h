// Pointer routing for screen-space elements. The host queues raw pointer presses, moves and
// releases; the world dispatches them at the start of each frame.
#pragma once

#include <vector>

#include "engine/math.h"

namespace engine {

class World;

class UiSystem {
 public:
  explicit UiSystem(World& world) : world_(world) {}
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  enum class PointerAction { Down, Move, Up };
  struct PointerInput {
    PointerAction action;
    int pointerId;
    Vec2 position;
  };
  void queue(PointerInput input) { pending_.push_back(input); }
  void dispatchPending();

 private:
  World& world_;
  std::vector<PointerInput> pending_;
};

}  // namespace engine
