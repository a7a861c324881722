#include "physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics::detail {

namespace {

// Direction used when two shapes share a centre and nothing else picks a side.
constexpr Vec3 kFallbackNormal{1, 0, 0};

float comp(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
Vec3 absVec(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
Vec3 clampVec(Vec3 v, Vec3 h) {
  return {std::clamp(v.x, -h.x, h.x), std::clamp(v.y, -h.y, h.y), std::clamp(v.z, -h.z, h.z)};
}
Vec3 unitAxis(int i) { return i == 0 ? Vec3{1, 0, 0} : (i == 1 ? Vec3{0, 1, 0} : Vec3{0, 0, 1}); }

Vec3 toLocal(const WorldShape& box, Vec3 p) {
  Vec3 d = p - box.center;
  return {dot(d, box.axis[0]), dot(d, box.axis[1]), dot(d, box.axis[2])};
}
Vec3 toWorldDir(const WorldShape& box, Vec3 l) {
  return box.axis[0] * l.x + box.axis[1] * l.y + box.axis[2] * l.z;
}

// With kNormal false the queries below give only the distance, found by the same operations (so
// the same bits) as with it, and leave the normal unset.
template <bool kNormal>
Separation flipped(Separation s) {
  if constexpr (!kNormal) return s;
  return {s.distance, -s.normal};
}

void capsuleEnds(const WorldShape& c, Vec3& p0, Vec3& p1) {
  Vec3 e = c.axis[1] * c.halfSegment;
  p0 = c.center - e;
  p1 = c.center + e;
}

Vec3 closestOnSegment(Vec3 p0, Vec3 p1, Vec3 q) {
  Vec3 d = p1 - p0;
  float len2 = dot(d, d);
  if (len2 < 1e-12f) return p0;
  return p0 + d * std::clamp(dot(q - p0, d) / len2, 0.0f, 1.0f);
}

// Closest points between segments p1-q1 and p2-q2.
void closestBetweenSegments(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2) {
  constexpr float kEps = 1e-12f;
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  float s = 0, t = 0;
  if (a <= kEps && e <= kEps) {
    // Both are points.
  } else if (a <= kEps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = dot(d1, r);
    if (e <= kEps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = dot(d1, d2);
      float denom = a * e - b * b;
      // Parallel segments: any s works, start from 0.
      s = denom > 1e-7f * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

template <bool kNormal>
Separation spheres(Vec3 ca, float ra, Vec3 cb, float rb) {
  Vec3 d = cb - ca;
  float len = d.magnitude();
  if constexpr (!kNormal) return {len - ra - rb, {}};
  Vec3 n = len > 1e-6f ? d / len : kFallbackNormal;
  return {len - ra - rb, n};
}

// Box against a sphere (or a capsule's nearest cap): normal from the box to the sphere.
template <bool kNormal>
Separation boxSphere(const WorldShape& box, Vec3 c, float r) {
  Vec3 l = toLocal(box, c);
  Vec3 d = l - clampVec(l, box.half);
  float d2 = dot(d, d);
  if (d2 > 1e-12f) {
    float len = std::sqrt(d2);
    if constexpr (!kNormal) return {len - r, {}};
    return {len - r, toWorldDir(box, d / len)};
  }
  // The centre is inside the box: leave through the nearest face.
  int best = 0;
  float bestGap = std::numeric_limits<float>::max();
  for (int i = 0; i < 3; ++i) {
    float gap = comp(box.half, i) - std::fabs(comp(l, i));
    if (gap < bestGap) {
      bestGap = gap;
      best = i;
    }
  }
  if constexpr (!kNormal) return {-(bestGap + r), {}};
  Vec3 n = unitAxis(best) * (comp(l, best) >= 0 ? 1.0f : -1.0f);
  return {-(bestGap + r), toWorldDir(box, n)};
}

// Squared distance from a local-space point to an axis-aligned box of half extents h.
float pointBoxDist2(Vec3 p, Vec3 h) {
  Vec3 d = p - clampVec(p, h);
  return dot(d, d);
}

// The parameter t in [0, 1] of the point of segment a + t (b - a) nearest to the box of
// half extents h centred at the origin. The squared distance is a piecewise quadratic in
// t whose pieces change where the segment crosses a face plane; each piece is minimised
// in closed form.
float segmentBoxClosestT(Vec3 a, Vec3 b, Vec3 h, float& dist2) {
  Vec3 d = b - a;
  std::array<float, 8> ts{};
  int n = 0;
  ts[n++] = 0;
  ts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    float di = comp(d, i);
    if (std::fabs(di) < 1e-9f) continue;
    for (float bound : {-comp(h, i), comp(h, i)}) {
      float t = (bound - comp(a, i)) / di;
      if (t > 0 && t < 1) ts[n++] = t;
    }
  }
  for (int k = 1; k < n; ++k) {  // insertion sort of at most 8 values
    float v = ts[k];
    int m = k;
    for (; m > 0 && ts[m - 1] > v; --m) ts[m] = ts[m - 1];
    ts[m] = v;
  }
  float bestT = 0;
  dist2 = std::numeric_limits<float>::max();
  for (int k = 0; k + 1 < n; ++k) {
    float t0 = ts[k], t1 = ts[k + 1];
    float tm = 0.5f * (t0 + t1);
    float num = 0, den = 0;
    for (int i = 0; i < 3; ++i) {
      float ai = comp(a, i), di = comp(d, i), hi = comp(h, i);
      float p = ai + tm * di;
      float bound = p > hi ? hi : (p < -hi ? -hi : p);
      if (bound == p) continue;  // inside the slab along this axis on the whole piece
      num += (ai - bound) * di;
      den += di * di;
    }
    float t = den > 1e-12f ? std::clamp(-num / den, t0, t1) : tm;
    float f = pointBoxDist2(a + d * t, h);
    if (f < dist2) {
      dist2 = f;
      bestT = t;
    }
  }
  return bestT;
}

// Least push that takes a capsule whose segment enters a box out of it, by separating
// axes: the box's face normals and the crossings of its edges with the segment.
template <bool kNormal>
Separation segmentInBox(const WorldShape& box, Vec3 a, Vec3 b, float r) {
  std::array<Vec3, 6> axes{};
  int n = 0;
  for (int i = 0; i < 3; ++i) axes[n++] = unitAxis(i);
  Vec3 d = b - a;
  if (d.sqrMagnitude() > 1e-12f) {
    Vec3 dn = d.normalized();
    for (int i = 0; i < 3; ++i) {
      Vec3 c = cross(unitAxis(i), dn);
      if (c.sqrMagnitude() > 1e-6f) axes[n++] = c.normalized();
    }
  }
  float bestPush = std::numeric_limits<float>::max();
  Vec3 bestDir = unitAxis(1);
  for (int k = 0; k < n; ++k) {
    Vec3 l = axes[k];
    float pa = dot(a, l), pb = dot(b, l);
    float smin = std::min(pa, pb), smax = std::max(pa, pb);
    float extent = dot(box.half, absVec(l));
    float up = extent - smin + r;    // push along +l
    float down = smax + extent + r;  // push along -l
    if (up < bestPush) {
      bestPush = up;
      bestDir = l;
    }
    if (down < bestPush) {
      bestPush = down;
      bestDir = -l;
    }
  }
  if constexpr (!kNormal) return {-bestPush, {}};
  return {-bestPush, toWorldDir(box, bestDir)};
}

// Normal from the box to the capsule.
template <bool kNormal>
Separation boxCapsule(const WorldShape& box, const WorldShape& cap) {
  Vec3 p0, p1;
  capsuleEnds(cap, p0, p1);
  Vec3 a = toLocal(box, p0), b = toLocal(box, p1);
  Vec3 d;
  if (std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f) {
    // The usual case, an upright capsule beside an upright box: the nearest points
    // separate into the footprint and the height.
    const Vec3 h = box.half;
    float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    float dy = y1 < -h.y ? y1 + h.y : (y0 > h.y ? y0 - h.y : 0.0f);
    d = {a.x - std::clamp(a.x, -h.x, h.x), dy, a.z - std::clamp(a.z, -h.z, h.z)};
  } else {
    float dist2 = 0;
    float t = segmentBoxClosestT(a, b, box.half, dist2);
    Vec3 p = a + (b - a) * t;
    d = p - clampVec(p, box.half);
  }
  float d2 = dot(d, d);
  if (d2 > 1e-12f) {
    float len = std::sqrt(d2);
    if constexpr (!kNormal) return {len - cap.radius, {}};
    return {len - cap.radius, toWorldDir(box, d / len)};
  }
  return segmentInBox<kNormal>(box, a, b, cap.radius);
}

// Separating axis test between two oriented boxes; normal from a to b. Edge-crossing
// axes must beat the best face axis clearly, so resting faces keep a steady normal.
Separation boxBox(const WorldShape& a, const WorldShape& b) {
  constexpr float kEdgeBias = 1e-3f;
  Vec3 t = b.center - a.center;
  float best = -std::numeric_limits<float>::max();
  Vec3 bestN{0, 1, 0};
  auto test = [&](Vec3 l, float bias) {
    float ra = a.half.x * std::fabs(dot(a.axis[0], l)) + a.half.y * std::fabs(dot(a.axis[1], l)) +
               a.half.z * std::fabs(dot(a.axis[2], l));
    float rb = b.half.x * std::fabs(dot(b.axis[0], l)) + b.half.y * std::fabs(dot(b.axis[1], l)) +
               b.half.z * std::fabs(dot(b.axis[2], l));
    float c = dot(t, l);
    float sep = std::fabs(c) - ra - rb;
    if (sep > best + bias) {
      best = sep;
      bestN = c >= 0 ? l : -l;
    }
  };
  for (int i = 0; i < 3; ++i) test(a.axis[i], 0);
  for (int i = 0; i < 3; ++i) test(b.axis[i], 0);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      Vec3 c = cross(a.axis[i], b.axis[j]);
      float m2 = c.sqrMagnitude();
      if (m2 > 1e-6f) test(c / std::sqrt(m2), kEdgeBias);
    }
  }
  return {best, bestN};
}

}  // namespace

bool placeInto(Placement& out, const ColliderDesc& desc, Vec3 position, Quat rotation, Vec3 scale) {
  const Quat q = rotation.normalized();
  const Vec3 s = absVec(scale);
  // The columns of the rotation matrix: where the local axes point.
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  const Vec3 ax{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
  const Vec3 ay{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
  const Vec3 az{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
  const Vec3 c = scaleComponents(desc.center, scale);
  const Vec3 tx = ax * c.x, ty = ay * c.y, tz = az * c.z;
  Vec3 half{};
  float radius = 0, halfSegment = 0;
  Vec3 extent{};
  switch (desc.shape) {
    case Shape::Box:
      half = scaleComponents(desc.size, s) * 0.5f;
      extent = absVec(ax) * half.x + absVec(ay) * half.y + absVec(az) * half.z;
      break;
    case Shape::Sphere:
      radius = desc.radius * std::max({s.x, s.y, s.z});
      extent = {radius, radius, radius};
      break;
    case Shape::Capsule:
      radius = desc.radius * std::max(s.x, s.z);
      halfSegment = std::max(0.0f, 0.5f * desc.height * s.y - radius);
      extent = absVec(ay) * halfSegment + Vec3{radius, radius, radius};
      break;
  }
  // As centerAt sums it.
  const Vec3 center = position + tx + ty + tz;
  const Vec3 low = center - extent, high = center + extent;
  // v - v is 0 for a finite v and NaN otherwise, and a NaN carries through the sum.
  if (!((low.x - low.x) + (low.y - low.y) + (low.z - low.z) + (high.x - high.x) + (high.y - high.y) +
            (high.z - high.z) ==
        0.0f))
    return false;
  WorldShape& w = out.shape;
  w.center = center;
  w.axis = {ax, ay, az};
  w.half = half;
  w.radius = radius;
  w.halfSegment = halfSegment;
  w.kind = desc.shape;
  out.bounds = {low, high};
  out.centerTerms = {tx, ty, tz};
  out.extent = extent;
  return true;
}

Vec3 halfExtent(const WorldShape& s) {
  switch (s.kind) {
    case Shape::Box:
      return absVec(s.axis[0]) * s.half.x + absVec(s.axis[1]) * s.half.y + absVec(s.axis[2]) * s.half.z;
    case Shape::Sphere:
      return {s.radius, s.radius, s.radius};
    case Shape::Capsule:
      return absVec(s.axis[1]) * s.halfSegment + Vec3{s.radius, s.radius, s.radius};
  }
  return {};
}

Aabb boundsOf(const WorldShape& s) {
  const Vec3 e = halfExtent(s);
  return {s.center - e, s.center + e};
}

template <bool kNormal>
Separation separationOf(const WorldShape& a, const WorldShape& b) {
  switch (a.kind) {
    case Shape::Box:
      switch (b.kind) {
        case Shape::Box: return boxBox(a, b);
        case Shape::Sphere: return boxSphere<kNormal>(a, b.center, b.radius);
        case Shape::Capsule: return boxCapsule<kNormal>(a, b);
      }
      break;
    case Shape::Sphere:
      switch (b.kind) {
        case Shape::Box: return flipped<kNormal>(boxSphere<kNormal>(b, a.center, a.radius));
        case Shape::Sphere: return spheres<kNormal>(a.center, a.radius, b.center, b.radius);
        case Shape::Capsule: {
          Vec3 p0, p1;
          capsuleEnds(b, p0, p1);
          return spheres<kNormal>(a.center, a.radius, closestOnSegment(p0, p1, a.center), b.radius);
        }
      }
      break;
    case Shape::Capsule: {
      Vec3 p0, p1;
      capsuleEnds(a, p0, p1);
      switch (b.kind) {
        case Shape::Box: return flipped<kNormal>(boxCapsule<kNormal>(b, a));
        case Shape::Sphere:
          return spheres<kNormal>(closestOnSegment(p0, p1, b.center), a.radius, b.center, b.radius);
        case Shape::Capsule: {
          if (std::fabs(dot(a.axis[1], b.axis[1])) > 0.99999f) {
            // Parallel (two upright characters): split the offset into the part along
            // the axes, less the overlap of the segments, and the part across them.
            Vec3 ax = a.axis[1];
            Vec3 d = b.center - a.center;
            float along = dot(d, ax);
            float reach = a.halfSegment + b.halfSegment;
            float rest = along > reach ? along - reach : (along < -reach ? along + reach : 0.0f);
            return spheres<kNormal>({}, a.radius, d - ax * (along - rest), b.radius);
          }
          Vec3 q0, q1, ca, cb;
          capsuleEnds(b, q0, q1);
          closestBetweenSegments(p0, p1, q0, q1, ca, cb);
          return spheres<kNormal>(ca, a.radius, cb, b.radius);
        }
      }
      break;
    }
  }
  return {};
}

Separation separation(const WorldShape& a, const WorldShape& b) { return separationOf<true>(a, b); }

float distanceBetween(const WorldShape& a, const WorldShape& b) { return separationOf<false>(a, b).distance; }

}  // namespace engine::physics::detail
