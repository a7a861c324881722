// Argument checks shared by the navigation sources: each failure names the call, the item and
// the offending value.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/nav/nav_grid.h"

namespace engine::nav::detail {

inline std::string formatNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

[[noreturn]] inline void fail(const char* where, const std::string& what) {
  throw std::invalid_argument(std::string(where) + ": " + what);
}

// Items are views so that the checks on every agent's every frame build no text unless one fails.
inline void requireFinite(const char* where, std::string_view item, float v) {
  if (!std::isfinite(v)) fail(where, std::string(item) + " is " + formatNumber(v) + ", expected a finite number");
}

inline void requireNonNegative(const char* where, std::string_view item, float v) {
  requireFinite(where, item, v);
  if (v < 0) fail(where, std::string(item) + " is " + formatNumber(v) + ", expected 0 or more");
}

inline void requireFinite(const char* where, std::string_view item, Vec3 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
    fail(where, std::string(item) + " is (" + formatNumber(p.x) + ", " + formatNumber(p.y) + ", " + formatNumber(p.z) +
                    "), expected finite coordinates");
}

inline void requireFootprint(const char* where, const std::string& item, const Footprint& f) {
  requireFinite(where, item + " x", f.x);
  requireFinite(where, item + " z", f.z);
  requireNonNegative(where, item + " hx", f.hx);
  requireNonNegative(where, item + " hz", f.hz);
  requireFinite(where, item + " yawDegrees", f.yawDegrees);
}

// Bit for bit (+0 and -0 differ): cached results are reused only for the very same input.
inline bool sameBits(float a, float b) {
  std::uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// Ground-plane distance between two points.
inline float flatDistance(Vec3 a, Vec3 b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace engine::nav::detail
