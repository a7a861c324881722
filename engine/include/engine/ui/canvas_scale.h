// How a Canvas fits the view a host gives it. The canvas is laid out in its own pixels
// (reference pixels); one rule decides how many of them a view pixel is:
//  - match width: the canvas is always referenceWidth wide (tall views get a taller canvas);
//  - match height: the canvas is always referenceHeight tall;
//  - shorter side: the view's shorter side spans the shorter of the two reference sides, so a
//    phone held either way shows buttons of the same size.
// A cap on view pixels per canvas pixel keeps elements from growing past a finger's size on
// large screens (tablets, desktops): those get a larger canvas and show more of the world.
#pragma once

#include <utility>

#include "engine/math.h"
#include "engine/ui/field_codecs.h"

namespace engine {

enum class ScaleRule { MatchWidth, MatchHeight, ShorterSide };
template <>
struct EnumNames<ScaleRule> {
  static constexpr std::pair<ScaleRule, const char*> table[] = {
      {ScaleRule::MatchWidth, "width"}, {ScaleRule::MatchHeight, "height"}, {ScaleRule::ShorterSide, "shorter"}};
};

struct CanvasScale {
  ScaleRule rule = ScaleRule::MatchWidth;
  Vec2 reference{1080, 1920};
  float maxViewPixelsPerUnit = 0;  // 0: no cap

  // Canvas pixels per view pixel. Throws std::invalid_argument unless the view size and the
  // reference are finite and positive.
  float unitsPerViewPixel(Vec2 viewSize) const;
  // The canvas size for a view of that size.
  Vec2 canvasSize(Vec2 viewSize) const;
  // A point given in view pixels from the top-left (as browsers report touches), in canvas
  // pixels from the bottom-left.
  Vec2 canvasPoint(Vec2 viewPoint, Vec2 viewSize) const;
};

// Distances kept clear at the screen's edges (notches, rounded corners, home bars), in canvas
// pixels.
struct SafeInsets {
  float left = 0, right = 0, bottom = 0, top = 0;
  bool operator==(const SafeInsets&) const = default;
};

}  // namespace engine
