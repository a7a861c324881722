/*
 * Converts view pixels to canvas units with one factor for both axes, chosen by the scale rule, so
 * that shapes keep their proportions.
 */
#include "engine/ui/canvas_scale.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
bool positive(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y) && v.x > 0 && v.y > 0; }
}  // namespace

float CanvasScale::unitsPerViewPixel(Vec2 viewSize) const {
  if (!positive(viewSize) || !positive(reference))
    throw std::invalid_argument("CanvasScale: the view size and the reference size must be finite and positive, got " +
                                std::to_string(viewSize.x) + " x " + std::to_string(viewSize.y) + " and " +
                                std::to_string(reference.x) + " x " + std::to_string(reference.y));
  float k = 0;
  switch (rule) {
    case ScaleRule::MatchWidth: k = reference.x / viewSize.x; break;
    case ScaleRule::MatchHeight: k = reference.y / viewSize.y; break;
    case ScaleRule::ShorterSide: k = std::min(reference.x, reference.y) / std::min(viewSize.x, viewSize.y); break;
  }
  // Limits how many pixels a unit may cover by raising k. For a reference width of 1080, a view
  // 2160 wide and a limit of 1.5, k rises from 0.5 to about 0.667 and the canvas becomes 1440
  // units wide.
  if (std::isfinite(maxViewPixelsPerUnit) && maxViewPixelsPerUnit > 0) k = std::max(k, 1 / maxViewPixelsPerUnit);
  return k;
}

Vec2 CanvasScale::canvasSize(Vec2 viewSize) const {
  float k = unitsPerViewPixel(viewSize);
  return {viewSize.x * k, viewSize.y * k};
}

Vec2 CanvasScale::canvasPoint(Vec2 viewPoint, Vec2 viewSize) const {
  float k = unitsPerViewPixel(viewSize);
  // View y runs down from the top, canvas y up from the bottom.
  return {viewPoint.x * k, (viewSize.y - viewPoint.y) * k};
}

}  // namespace engine
