// Where the search crosses each way out of a cell, four ways at a time where the processor has
// 4-wide float instructions. Every lane does the same IEEE operations in the same order as the
// one-at-a-time form, so both give the same bits.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/math.h"

namespace engine::nav::detail {

// The ways out of a cell, one array per field: the shared edge, x = at (alongZ != 0) or z = at
// from lo to hi along it, and the cell beyond.
struct HopEdges {
  const int* alongZ;
  const float* at;
  const float* lo;
  const float* hi;
  const int* toCell;
};

// What one crossing gives: the point (x, z), the cost g up to it and f = g plus the straight
// distance on to the goal; and bit k % 64 of better[k / 64] set when f beats key[toCell] (the
// cell beyond's best so far), left clear otherwise.
struct HopCosts {
  float* x;
  float* z;
  float* g;
  float* f;
  std::uint64_t* better;
};

// Words of HopCosts::better needed for count ways.
constexpr int betterWords(int count) { return (count + 63) / 64; }

// The point of edge k that makes root -> point -> goal shortest: where the line from the root
// to the goal (mirrored across the edge when both lie on one side) meets it, clamped to the
// edge. Written with selects only, as the 4-wide form needs.
inline void crossOne(const HopEdges& e, const float* key, int k, Vec2 root, Vec2 goal, float rootG,
                     const HopCosts& out) {
  const bool z = e.alongZ[k] != 0;
  const float at = e.at[k];
  const float rAcross = z ? root.x : root.y, rAlong = z ? root.y : root.x;
  const float gAlong = z ? goal.y : goal.x;
  float gAcross = z ? goal.x : goal.y;
  const float mirrored = 2.0f * at - gAcross;
  gAcross = (gAcross - at) * (rAcross - at) > 0.0f ? mirrored : gAcross;
  const float d = gAcross - rAcross;
  // A guarded divisor, so the division is always done and its result picked afterwards.
  const bool crosses = std::fabs(d) > 1e-9f;
  const float t = (at - rAcross) / (crosses ? d : 1.0f);
  const float step = t * (gAlong - rAlong);
  float along = rAlong + (crosses ? step : 0.0f);
  along = std::min(std::max(along, e.lo[k]), e.hi[k]);
  const Vec2 p{z ? at : along, z ? along : at};
  const float g = rootG + (root - p).magnitude();
  out.x[k] = p.x;
  out.z[k] = p.y;
  out.g[k] = g;
  out.f[k] = g + (p - goal).magnitude();
  out.better[k / 64] |= static_cast<std::uint64_t>(out.f[k] < key[e.toCell[k]]) << (k % 64);
}

// Crossings of ways [0, count), one at a time.
inline void crossEach(const HopEdges& e, const float* key, int count, Vec2 root, Vec2 goal, float rootG,
                      const HopCosts& out) {
  std::fill_n(out.better, betterWords(count), 0);
  for (int k = 0; k < count; ++k) crossOne(e, key, k, root, goal, rootG, out);
}

// Kept for the 4-wide form: the arrays behind `e` and `out` hold at least three entries past
// count, toCell naming real cells there (the extra lanes are worked out and left unused).
constexpr int kHopPadding = 3;

// Crossings of ways [0, count), four at a time where the processor allows.
inline void crossAll(const HopEdges& e, const float* key, int count, Vec2 root, Vec2 goal, float rootG,
                     const HopCosts& out) {
#if defined(__SSE2__)
  const __m128 rootX = _mm_set1_ps(root.x), rootZ = _mm_set1_ps(root.y);
  const __m128 goalX = _mm_set1_ps(goal.x), goalZ = _mm_set1_ps(goal.y);
  // Picking x or z by a lane's mask as b ^ (mask & (a ^ b)): one mask and-ed once serves both
  // picks of a pair.
  const __m128 rootSwap = _mm_xor_ps(rootX, rootZ), goalSwap = _mm_xor_ps(goalX, goalZ);
  const __m128 g0 = _mm_set1_ps(rootG), two = _mm_set1_ps(2.0f), zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f), tiny = _mm_set1_ps(1e-9f);
  const __m128 signBit = _mm_set1_ps(-0.0f);
  auto pick = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
  std::uint64_t word = 0;
  for (int k = 0; k < count; k += 4) {
    const __m128 z = _mm_castsi128_ps(
        _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e.alongZ + k)), _mm_setzero_si128()));
    const __m128 at = _mm_loadu_ps(e.at + k);
    const __m128 rootFlip = _mm_and_ps(z, rootSwap), goalFlip = _mm_and_ps(z, goalSwap);
    const __m128 rAcross = _mm_xor_ps(rootZ, rootFlip), rAlong = _mm_xor_ps(rootX, rootFlip);
    const __m128 gAlong = _mm_xor_ps(goalX, goalFlip);
    __m128 gAcross = _mm_xor_ps(goalZ, goalFlip);
    const __m128 mirrored = _mm_sub_ps(_mm_mul_ps(two, at), gAcross);
    gAcross = pick(_mm_cmpgt_ps(_mm_mul_ps(_mm_sub_ps(gAcross, at), _mm_sub_ps(rAcross, at)), zero), mirrored, gAcross);
    const __m128 d = _mm_sub_ps(gAcross, rAcross);
    const __m128 crosses = _mm_cmpgt_ps(_mm_andnot_ps(signBit, d), tiny);
    const __m128 t = _mm_div_ps(_mm_sub_ps(at, rAcross), pick(crosses, d, one));
    const __m128 step = _mm_mul_ps(t, _mm_sub_ps(gAlong, rAlong));
    __m128 along = _mm_add_ps(rAlong, _mm_and_ps(crosses, step));
    // std::max(a, lo) keeps a when the two are equal, as maxps(lo, a) does; likewise min.
    along = _mm_min_ps(_mm_loadu_ps(e.hi + k), _mm_max_ps(_mm_loadu_ps(e.lo + k), along));
    const __m128 pointFlip = _mm_and_ps(z, _mm_xor_ps(at, along));
    const __m128 px = _mm_xor_ps(along, pointFlip), pz = _mm_xor_ps(at, pointFlip);
    const __m128 ex = _mm_sub_ps(rootX, px), ez = _mm_sub_ps(rootZ, pz);
    const __m128 g = _mm_add_ps(g0, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ez, ez))));
    const __m128 ox = _mm_sub_ps(px, goalX), oz = _mm_sub_ps(pz, goalZ);
    const __m128 f = _mm_add_ps(g, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ox, ox), _mm_mul_ps(oz, oz))));
    _mm_storeu_ps(out.x + k, px);
    _mm_storeu_ps(out.z + k, pz);
    _mm_storeu_ps(out.g + k, g);
    _mm_storeu_ps(out.f + k, f);
    const int* const to = e.toCell + k;
    const __m128 keys = _mm_setr_ps(key[to[0]], key[to[1]], key[to[2]], key[to[3]]);
    const unsigned lanes = count - k >= 4 ? 15u : (1u << (count - k)) - 1u;
    const unsigned bits = static_cast<unsigned>(_mm_movemask_ps(_mm_cmplt_ps(f, keys))) & lanes;
    // The word so far is stored every time (no branch on where the loop ends) and started
    // afresh after its last four bits.
    word |= static_cast<std::uint64_t>(bits) << (k % 64);
    out.better[k / 64] = word;
    word = k % 64 == 60 ? 0 : word;
  }
#else
  crossEach(e, key, count, root, goal, rootG, out);
#endif
}

}  // namespace engine::nav::detail
