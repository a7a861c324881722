// How a host fits the game's canvas to its view: the canvas size by the scene's scale rule and
// the safe-area insets in canvas pixels, and touch points in canvas pixels. The browser and
// the replay share it, so a replayed session sees the screen the player's phone gave.
#pragma once

#include "engine/math.h"

namespace engine {
class World;
}

namespace host {

// Safe-area insets in view (CSS) pixels; values that are not finite and positive count as 0.
struct ViewInsets {
  float left = 0, right = 0, bottom = 0, top = 0;
  bool operator==(const ViewInsets&) const = default;
};

// Sets the world's screen size and safe insets for a view of that size; returns the size.
engine::Vec2 fitView(engine::World& world, engine::Vec2 view, const ViewInsets& insets);
// A point in view pixels from the top-left, in the world's canvas pixels from the bottom-left.
engine::Vec2 viewToCanvas(engine::World& world, engine::Vec2 view, engine::Vec2 point);

}  // namespace host
