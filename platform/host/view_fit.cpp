/*
 * Turns a view's size, insets and touch points into canvas terms through the scale that the
 * world's UI holds at the time of each call.
 */
#include "host/view_fit.h"

#include <cmath>

#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace host {

engine::Vec2 fitView(engine::World& world, engine::Vec2 view, const ViewInsets& insets) {
  engine::CanvasScale scale = world.ui().scale();
  engine::Vec2 size = scale.canvasSize(view);
  float k = scale.unitsPerViewPixel(view);
  // With k = 2, an inset of 10 becomes 20, while -3 or NaN becomes 0.
  auto inCanvas = [k](float v) { return std::isfinite(v) && v > 0 ? v * k : 0.0f; };
  engine::SafeInsets safe{inCanvas(insets.left), inCanvas(insets.right), inCanvas(insets.bottom), inCanvas(insets.top)};
  world.ui().setScreenSize(size);
  // Insets a tiny window cannot hold are left out rather than stop the game.
  if (safe.left + safe.right < size.x && safe.bottom + safe.top < size.y) world.ui().setSafeInsets(safe);
  return size;
}

engine::Vec2 viewToCanvas(engine::World& world, engine::Vec2 view, engine::Vec2 point) {
  // Point goes first here, view second; both are Vec2, so a swap would still compile.
  return world.ui().scale().canvasPoint(point, view);
}

}  // namespace host
