// Degree wrapping for an agent's turn, without the library's floating-point remainder.
//
// An agent's heading lies in [0, 360) and the heading it wants in (-180, 180], so every angle it
// wraps lies within (-720, 720). There the remainder by 360 is the angle itself or the angle
// less (or plus) one turn, and that subtraction is exact (the two lie within a factor of two),
// so these give the very bits of engine::wrapDegrees and engine::deltaAngle. Other angles go to
// those.
#pragma once

#include "engine/math.h"

namespace engine::nav::detail {

inline float wrapTurn(float a) {
  if (a >= 0.0f && a < 360.0f) return a;
  if (!(a > -720.0f && a < 720.0f)) return wrapDegrees(a);
  // The remainder keeps the sign of a: -360 leaves -0.
  float r = a >= 360.0f ? a - 360.0f : a == -360.0f ? -0.0f : a < -360.0f ? a + 360.0f : a;
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

inline float turnDelta(float from, float to) {
  float r = wrapTurn(to - from);
  return r > 180.0f ? r - 360.0f : r;
}

}  // namespace engine::nav::detail
