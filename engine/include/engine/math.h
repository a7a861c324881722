// Small vector and quaternion types used everywhere in the engine.
// Angles are degrees at the API surface. Trigonometry goes through engine::portable so that
// every build computes the same bits (see portable_math.h). Heading 0 faces +z, heading 90 faces +x;
// Euler angles are applied roll (z), then pitch (x), then yaw (y).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/portable_math.h"

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vec3 normalized() const {
    float m = magnitude();
    return m > 1e-9f ? *this / m : Vec3{};
  }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
};

inline constexpr Vec3 scaleComponents(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }

// Wraps an angle in degrees into [0, 360): the remainder by 360 (sign of a), then one turn added
// or taken off as needed.
inline float wrapDegrees(float a) {
  // Already in range (the usual case): the remainder would give back the same bits.
  if (a >= 0.0f && a < 360.0f) return a;
  // Within a turn below zero (the next most usual: a negative yaw or difference), the remainder
  // is a itself, and one turn is added; that may round up to a whole turn, which wraps to +0.
  if (a < 0.0f && a > -360.0f) {
    const float r = a + 360.0f;
    return r >= 360.0f ? r - 360.0f : r;
  }
  // Within (-720, 720), which covers every heading and turn the game works out, the remainder is
  // a itself or a less (or plus) one turn, and that subtraction is exact (the two lie within a
  // factor of two), so it gives the library remainder's bits without its cost. -360 leaves -0.
  float r = a > -720.0f && a < 720.0f
                ? (a >= 360.0f ? a - 360.0f : a == -360.0f ? -0.0f : a < -360.0f ? a + 360.0f : a)
                : std::fmod(a, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

// Shortest signed difference from a to b in degrees, in (-180, 180].
inline float deltaAngle(float a, float b) {
  float r = wrapDegrees(b - a);
  return r > 180.0f ? r - 360.0f : r;
}

// Neither zero, infinite nor NaN (v != 0 && std::isfinite(v)), told by the magnitude's bits in
// one comparison.
inline bool finiteNonZero(float v) {
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return (b & 0x7fffffffu) - 1u < 0x7f7fffffu;
}

struct Quat {
  float w = 1, x = 0, y = 0, z = 0;
  constexpr Quat() = default;
  constexpr Quat(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}

  static Quat axisAngle(Vec3 axis, float degrees) {
    Vec3 n = axis.normalized();
    float h = degrees * kDegToRad * 0.5f;
    float s = 0, c = 0;
    portable::sinCos(h, s, c);
    return {c, n.x * s, n.y * s, n.z * s};
  }

  // The turn about y alone, the same bits as axisAngle({0, 1, 0}, degrees) * Quat{} * Quat{}
  // (Euler angles with pitch and roll +0). The axis needs no normalising (1 / 1 is exact), and
  // with the sine and cosine finite and not zero, each product with the identity gives back w
  // and y and leaves +0 in x and z: every zero term sum there holds a +0, and a sum of zeros is
  // -0 only when all its terms are. Otherwise (a zero heading, or one too large to reduce) the
  // general form decides.
  static Quat yawRotation(float degrees) {
    float s = 0, c = 0;
    portable::sinCos(degrees * kDegToRad * 0.5f, s, c);
    if (finiteNonZero(s) && finiteNonZero(c)) return {c, 0.0f, s, 0.0f};
    return axisAngle({0, 1, 0}, degrees) * Quat{} * Quat{};
  }

  // Euler angles in degrees (pitch about x, yaw about y, roll about z).
  static Quat euler(Vec3 e) {
    // A heading alone (pitch and roll +0, as agents and the arrow write them): the turns about x
    // and z are exactly the identity, so they are not worked out.
    if (e.x == 0 && e.z == 0 && !std::signbit(e.x) && !std::signbit(e.z)) return yawRotation(e.y);
    return axisAngle({0, 1, 0}, e.y) * axisAngle({1, 0, 0}, e.x) * axisAngle({0, 0, 1}, e.z);
  }
  static Quat euler(float px, float yy, float rz) { return euler(Vec3{px, yy, rz}); }

  constexpr Quat operator*(Quat q) const {
    return {w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
            w * q.y - x * q.z + y * q.w + z * q.x, w * q.z + x * q.y - y * q.x + z * q.w};
  }

  Vec3 rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }

  constexpr Quat conjugate() const { return {w, -x, -y, -z}; }

  Quat normalized() const {
    const float m2 = w * w + x * x + y * y + z * z;
    // Already of length one to the float (most rotations just written are): the square root of
    // 1 is 1 and a quotient by 1 is exact, so the division would give back the same bits.
    if (m2 == 1.0f) return *this;
    float m = std::sqrt(m2);
    return m > 1e-12f ? Quat{w / m, x / m, y / m, z / m} : Quat{};
  }

  // Euler angles in degrees, each wrapped into [0, 360).
  Vec3 eulerAngles() const {
    // Rotation matrix entries needed for the yaw-pitch-roll decomposition.
    float r02 = 2 * (x * z + w * y);
    float r22 = 1 - 2 * (x * x + y * y);
    float r12 = 2 * (y * z - w * x);
    float r10 = 2 * (x * y + w * z);
    float r11 = 1 - 2 * (x * x + z * z);
    float r00 = 1 - 2 * (y * y + z * z);
    float r20 = 2 * (x * z - w * y);
    float sp = std::clamp(-r12, -1.0f, 1.0f);
    float pitch = portable::asin(sp);
    float yaw, roll;
    if (std::fabs(sp) < 0.9999f) {
      yaw = portable::atan2(r02, r22);
      roll = portable::atan2(r10, r11);
    } else {
      yaw = portable::atan2(-r20, r00);
      roll = 0;
    }
    return {wrapDegrees(pitch * kRadToDeg), wrapDegrees(yaw * kRadToDeg), wrapDegrees(roll * kRadToDeg)};
  }

  // The yaw of eulerAngles() alone, the same bits without working out pitch and roll.
  float yawDegrees() const {
    float r12 = 2 * (y * z - w * x);
    float sp = std::clamp(-r12, -1.0f, 1.0f);
    float yaw;
    if (std::fabs(sp) < 0.9999f) {
      yaw = portable::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
    } else {
      yaw = portable::atan2(-(2 * (x * z - w * y)), 1 - 2 * (y * y + z * z));
    }
    return wrapDegrees(yaw * kRadToDeg);
  }

  Vec3 forward() const { return rotate({0, 0, 1}); }

  // A rotation whose forward axis points along dir, keeping up as near world up as possible.
  static Quat lookRotation(Vec3 dir, Vec3 up = {0, 1, 0}) {
    Vec3 f = dir.normalized();
    if (f.sqrMagnitude() < 1e-12f) return {};
    Vec3 u = up.sqrMagnitude() < 1e-12f ? Vec3{0, 1, 0} : up.normalized();
    Vec3 r = cross(u, f);
    if (r.sqrMagnitude() < 1e-12f) {
      // Looking straight up or down: pick any right vector.
      r = cross(Vec3{0, 0, 1}, f);
      if (r.sqrMagnitude() < 1e-12f) r = {1, 0, 0};
    }
    r = r.normalized();
    u = cross(f, r);
    // Matrix with columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
      float s = std::sqrt(trace + 1.0f) * 2;
      q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
    } else if (m00 > m11 && m00 > m22) {
      float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
      q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
    } else if (m11 > m22) {
      float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
      q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
    } else {
      float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
      q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
    }
    return q.normalized();
  }
};

inline float dot(Quat a, Quat b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

// Spherical interpolation along the shorter arc.
inline Quat slerp(Quat a, Quat b, float t) {
  float d = dot(a, b);
  if (d < 0) {
    b = {-b.w, -b.x, -b.y, -b.z};
    d = -d;
  }
  if (d > 0.9995f) {
    Quat r{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    return r.normalized();
  }
  float theta = portable::acos(std::clamp(d, -1.0f, 1.0f));
  float s = portable::sin(theta);
  float wa = portable::sin((1 - t) * theta) / s;
  float wb = portable::sin(t * theta) / s;
  return Quat{a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb}
      .normalized();
}

}  // namespace engine
