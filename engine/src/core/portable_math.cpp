#include "engine/portable_math.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine::portable {
namespace {

// pi/2 split in two parts so that k * (pi/2) is subtracted with little rounding error.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kQuarterPi = 7.85398163397448278999e-01;
constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kTanEighthPi = 4.14213562373095034519e-01;

// Minimax polynomials for sine and cosine on [-pi/4, pi/4], evaluated in double.
double sinKernel(double x) {
  const double z = x * x;
  const double p = -1.66666666666666324348e-01 +
                   z * (8.33333333332248946124e-03 +
                        z * (-1.98412698298579493134e-04 +
                             z * (2.75573137070700676789e-06 +
                                  z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10))));
  const double xz = x * z;
  return x + xz * p;
}

double cosKernel(double x) {
  const double z = x * x;
  const double p = 4.16666666666666019037e-02 +
                   z * (-1.38888888888741095749e-03 +
                        z * (2.48015872894767294178e-05 +
                             z * (-2.75573143513906633035e-07 +
                                  z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))));
  const double zz = z * z;
  const double half = 0.5 * z;
  return (1.0 - half) + zz * p;
}

// x reduced to [-pi/4, pi/4], and the quadrant 0..3 it was reduced from.
struct Reduced {
  double r;
  long long quadrant;
};
Reduced reduce(float radians) {
  const double x = radians;
  const double k = std::floor(x * kTwoOverPi + 0.5);
  // The float range keeps k far inside a long long.
  return {(x - k * kHalfPiHigh) - k * kHalfPiLow, static_cast<long long>(k) & 3};
}

// Sine (or cosine) of x after reducing it to [-pi/4, pi/4] plus a quadrant.
double sinCos(float radians, bool cosine) {
  const Reduced a = reduce(radians);
  long long q = a.quadrant;
  if (cosine) q = (q + 1) & 3;
  switch (q) {
    case 0: return sinKernel(a.r);
    case 1: return cosKernel(a.r);
    case 2: return -sinKernel(a.r);
    default: return -cosKernel(a.r);
  }
}

// The coefficients (-1)^n / (2n + 1) of the series of atan, worked out once at compile time
// (the same correctly rounded quotients a division at run time gives) instead of 24 divisions
// per call.
constexpr int kAtanTerms = 24;
constexpr std::array<double, kAtanTerms> kAtanCoefficients = [] {
  std::array<double, kAtanTerms> c{};
  for (int n = 0; n < kAtanTerms; ++n) c[static_cast<std::size_t>(n)] = (n % 2 == 0 ? 1.0 : -1.0) / static_cast<double>(2 * n + 1);
  return c;
}();

// The series of atan(u) for |u| <= tan(pi/8): its terms fall below 2^-60 by the 24th.
constexpr double atanSeries(double u) {
  const double z = u * u;
  double sum = 0;
  for (int n = kAtanTerms - 1; n >= 0; --n) sum = kAtanCoefficients[static_cast<std::size_t>(n)] + z * sum;
  return u * sum;
}

// atan(t) for t >= 0, the series chosen by the caller; *seriesArgument gets the series' u.
// Above 1 it is pi/2 - atan(1/t), and 1/t <= 1 needs no second reflection.
template <double (*Series)(double)>
constexpr double atanPositive(double t, double* seriesArgument) {
  const bool reflected = t > 1.0;
  if (reflected) t = 1.0 / t;
  double a;
  if (t > kTanEighthPi) {
    const double u = (t - 1.0) / (t + 1.0);
    *seriesArgument = u;
    a = kQuarterPi + Series(u);
  } else {
    *seriesArgument = t;
    a = Series(t);
  }
  return reflected ? kHalfPi - a : a;
}

// atan2 in double, with the library's results for zeros and infinities.
double atan2Double(double y, double x) {
  const double ay = std::fabs(y), ax = std::fabs(x);
  double a;
  if (ay == 0) {
    a = std::signbit(x) ? kPi : 0.0;
  } else if (ax == 0) {
    a = kHalfPi;
  } else if (std::isinf(ay) || std::isinf(ax)) {
    a = std::isinf(ay) && std::isinf(ax) ? kQuarterPi : std::isinf(ay) ? kHalfPi : 0.0;
    if (std::signbit(x)) a = kPi - a;
  } else {
    double u = 0;
    a = atanPositive<atanSeries>(ay / ax, &u);
    if (std::signbit(x)) a = kPi - a;
  }
  return std::signbit(y) ? -a : a;
}

// The fast path of atan2 takes atan(t) for 0 <= t <= 1 as atan(c) + atan((t - c) / (1 + t c))
// with c the nearest of kKnots + 1 evenly spaced knots k / kKnots, their arc tangents worked
// out once by the full series; the second argument is at most 1 / (2 kKnots), where five terms
// of the series leave out less than 2^-66.
constexpr int kKnots = 32;
constexpr std::array<double, kKnots + 1> kAtanKnots = [] {
  std::array<double, kKnots + 1> a{};
  for (int k = 0; k <= kKnots; ++k) {
    double u = 0;
    a[static_cast<std::size_t>(k)] = atanPositive<atanSeries>(k / static_cast<double>(kKnots), &u);
  }
  return a;
}();

double atanNearKnot(double t) {
  const int k = static_cast<int>(t * kKnots + 0.5);
  const double c = k * (1.0 / kKnots);
  const double u = (t - c) / (1.0 + t * c);
  const double z = u * u;
  const double sum = kAtanCoefficients[0] +
                     z * (kAtanCoefficients[1] +
                          z * (kAtanCoefficients[2] + z * (kAtanCoefficients[3] + z * kAtanCoefficients[4])));
  return kAtanKnots[static_cast<std::size_t>(k)] + u * sum;
}

// The float atan2 without the full series where that cannot change the result. Both paths take
// the same ratio t (inverted above 1) and end with the same reflections, so they differ only in
// atan(t) for t <= 1. The full series' double lies within 2^-48 of the true value relative to it
// (24 terms, each rounding below 2^-53 of the running sum, the truncation below 2^-60), and so do
// the knots, which it computed; the knot path adds a few roundings of 2^-53 (the knot's
// argument, the five terms, the sum). So the two doubles for atan(t) differ by less than 2^-46
// of it, and after the reflections (monotone roundings onto results at least as large) by less
// than 2^-45 of the result, a quarter of the bound used here. When both ends of the bound round
// to the same float, so does the full path's result; otherwise (a result within 2^-44 of the
// midpoint of two floats, a few times in a million calls) the full path decides.
// Both arguments finite and not zero (atan2Double handles the rest).
float atan2Fast(float yf, float xf) {
  const double y = yf, x = xf;
  double t = std::fabs(y) / std::fabs(x);
  const bool reflected = t > 1.0;
  if (reflected) t = 1.0 / t;
  double a = atanNearKnot(t);
  if (reflected) a = kHalfPi - a;
  if (std::signbit(x)) a = kPi - a;
  const double bound = a * 0x1p-44;
  const float low = static_cast<float>(a - bound), high = static_cast<float>(a + bound);
  if (low != high) return static_cast<float>(atan2Double(y, x));
  return std::signbit(y) ? -low : low;
}

}  // namespace

float sin(float radians) {
  if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
  if (radians == 0) return radians;  // keeps the sign of a zero
  return static_cast<float>(sinCos(radians, false));
}

float cos(float radians) {
  if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(sinCos(radians, true));
}

void sinCos(float radians, float& sine, float& cosine) {
  if (!std::isfinite(radians)) {
    sine = cosine = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  // One reduction for both: the cosine's quadrant is the sine's plus one.
  const Reduced a = reduce(radians);
  const double s = sinKernel(a.r), c = cosKernel(a.r);
  switch (a.quadrant) {
    case 0: sine = static_cast<float>(s), cosine = static_cast<float>(c); break;
    case 1: sine = static_cast<float>(c), cosine = static_cast<float>(-s); break;
    case 2: sine = static_cast<float>(-s), cosine = static_cast<float>(-c); break;
    default: sine = static_cast<float>(-c), cosine = static_cast<float>(s); break;
  }
  if (radians == 0) sine = radians;  // keeps the sign of a zero
}

namespace {
// Neither zero, infinite nor NaN, told by the magnitude's bits in one comparison.
bool finiteNonZero(float v) {
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return (b & 0x7fffffffu) - 1u < 0x7f7fffffu;
}
}  // namespace

float atan2(float y, float x) {
  if (finiteNonZero(y) && finiteNonZero(x)) return atan2Fast(y, x);
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(atan2Double(y, x));
}

float atan2Exact(float y, float x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(atan2Double(y, x));
}

float asin(float x) {
  if (!(x >= -1.0f && x <= 1.0f)) return std::numeric_limits<float>::quiet_NaN();
  const double d = x;
  return static_cast<float>(atan2Double(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

float acos(float x) {
  if (!(x >= -1.0f && x <= 1.0f)) return std::numeric_limits<float>::quiet_NaN();
  const double d = x;
  return static_cast<float>(atan2Double(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

}  // namespace engine::portable
