// The sine of the quaternion blend's angles, which lie in [0, pi]. The C
// library's sine saves and restores the rounding mode on every call, which
// costs more than the sine itself at two calls per bone and sample. This one
// is within one unit in the last place of it (nearly always equal), far
// below what the blend's single-precision results can show.
#pragma once

#include <cmath>

#include <orvek_math/sine_kernels.h>
#include <orvek_math/trigonometry.h>

namespace mdl_sine {

inline constexpr double kQuarterPi = 0.78539816339744830962;
inline constexpr double kThreeQuarterPi = 2.35619449019234492885;
// pi / 2 and pi as a double and the remainder, so that pi / 2 - x and pi - x
// keep their low bits.
inline constexpr double kHalfPiHigh = 1.5707963267948966;
inline constexpr double kHalfPiLow = 6.123233995736766e-17;
inline constexpr double kPiHigh = 3.141592653589793;
inline constexpr double kPiLow = 1.2246467991473532e-16;

#if defined(__SSE2__)
// Two doubles side by side, each lane computed as the double alone.
typedef double Pair __attribute__((vector_size(16)));
#endif

// The kernels are the shared math's, so that this sine and the shared one
// agree wherever both apply.
using orvek_math::CosineNearZero;
using orvek_math::SineNearZero;

}  // namespace mdl_sine

// sin(x); outside [-pi, pi] (and for NaN) the shared math's.
inline double MdlSine(double x) {
  using namespace mdl_sine;
  const double a = std::fabs(x);
  if (!(a <= kPiHigh)) return orvek_math::Sin(x);
  double r;
  if (a < kQuarterPi) {
    r = SineNearZero(a, 0.0);
  } else {
    // pi / 2 - a and pi - a are exact in this range (the operands lie within
    // a factor of two of each other).
    const bool middle = a < kThreeQuarterPi;
    const double high = (middle ? kHalfPiHigh : kPiHigh) - a;
    const double low = middle ? kHalfPiLow : kPiLow;
    const double y = high + low;
    const double yLow = (high - y) + low;
    r = middle ? CosineNearZero(y, yLow) : SineNearZero(y, yLow);
  }
  return std::signbit(x) ? -r : r;
}

// sin(x0) / d and sin(x1) / d, each sine bit for bit MdlSine's. A quaternion
// blend between neighbouring frames turns by a small angle, so both angles
// usually lie near zero: one kernel and one division then serve both.
inline void MdlSinesOver(double x0, double x1, double d, double* w0, double* w1) {
#if defined(__SSE2__)
  using namespace mdl_sine;
  const double a0 = std::fabs(x0), a1 = std::fabs(x1);
  if (a0 < kQuarterPi && a1 < kQuarterPi) {
    const Pair r = SineNearZero(Pair{a0, a1}, Pair{0.0, 0.0});
    const Pair w = Pair{std::signbit(x0) ? -r[0] : r[0], std::signbit(x1) ? -r[1] : r[1]} / d;
    *w0 = w[0];
    *w1 = w[1];
    return;
  }
#endif
  *w0 = MdlSine(x0) / d;
  *w1 = MdlSine(x1) / d;
}
