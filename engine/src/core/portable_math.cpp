#include "engine/portable_math.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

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

// Sine (or cosine) of x after reducing it to [-pi/4, pi/4] plus a quadrant.
double sinCos(float radians, bool cosine) {
  const double x = radians;
  const double k = std::floor(x * kTwoOverPi + 0.5);
  const double r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
  // Quadrant 0..3 of the reduced angle; the float range keeps k far inside a long long.
  long long q = static_cast<long long>(k) & 3;
  if (cosine) q = (q + 1) & 3;
  switch (q) {
    case 0: return sinKernel(r);
    case 1: return cosKernel(r);
    case 2: return -sinKernel(r);
    default: return -cosKernel(r);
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
double atanSeries(double u) {
  const double z = u * u;
  double sum = 0;
  for (int n = kAtanTerms - 1; n >= 0; --n) sum = kAtanCoefficients[static_cast<std::size_t>(n)] + z * sum;
  return u * sum;
}

// The first kShortTerms terms of the same series, unrolled: the fast path of atan2.
constexpr int kShortTerms = 10;
template <std::size_t... N>
double shortSum(double z, std::index_sequence<N...>) {
  double sum = 0;
  ((sum = kAtanCoefficients[kShortTerms - 1 - N] + z * sum), ...);
  return sum;
}
double atanShortSeries(double u) { return u * shortSum(u * u, std::make_index_sequence<kShortTerms>{}); }

// atan(t) for t >= 0, the series chosen by the caller; *seriesArgument gets the series' u.
// Above 1 it is pi/2 - atan(1/t), and 1/t <= 1 needs no second reflection.
template <double (*Series)(double)>
inline double atanPositive(double t, double* seriesArgument) {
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

// The float atan2 without the full series where that cannot change the result. The short
// series differs from the full one by less than its first omitted term, |u|^21 / 21 (the terms
// alternate in sign and shrink); both sums carry rounding errors below 2^-45 |u|, and the few
// additions after them below 2^-48 of the result. Every operation outside the series is the
// same in both paths, so the full path's double lies within that bound of the short one; when
// both ends of the bound round to the same float, so does the full result. Otherwise (a result
// near the midpoint of two floats, about once in a few thousand calls) the full path decides.
float atan2Fast(float yf, float xf) {
  const double y = yf, x = xf;
  const double ay = std::fabs(y), ax = std::fabs(x);
  if (ay == 0 || ax == 0 || std::isinf(ay) || std::isinf(ax)) return static_cast<float>(atan2Double(y, x));
  double u = 0;
  double a = atanPositive<atanShortSeries>(ay / ax, &u);
  if (std::signbit(x)) a = kPi - a;
  // |u|^21, the first omitted power, by squaring.
  static_assert(kShortTerms == 10);
  const double au = std::fabs(u), u2 = au * au, u4 = u2 * u2, u16 = (u4 * u4) * (u4 * u4);
  const double omitted = u16 * u4 * au;
  const double bound = omitted * (1.0 / (2 * kShortTerms + 1)) * 1.001 + au * 0x1p-45 + a * 0x1p-48;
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

float atan2(float y, float x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
  return atan2Fast(y, x);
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
