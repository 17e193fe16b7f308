// The sine of the quaternion blend's angles, which lie in [0, pi]. The C
// library's sine saves and restores the rounding mode on every call, which
// costs more than the sine itself at two calls per bone and sample. This one
// is within one unit in the last place of it (nearly always equal), far
// below what the blend's single-precision results can show.
#pragma once

#include <cmath>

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

// Taylor terms through y^17 and y^18: for |y| <= pi / 4 what is left is below
// 1e-19 of the result. T is a double or a vector of them (each lane computed
// as the double alone). By reference and always inlined: a vector of four
// travels in other registers between functions built for 256-bit vectors and
// the rest, so it never crosses a call.
template <typename T>
[[gnu::always_inline]] inline void SineNearZeroOf(const T& y, const T& yLow, T* sine) {
  const T z = y * y, z2 = z * z, z4 = z2 * z2, v = z * y;
  const T r = (1.0 / 120 - z * (1.0 / 5040)) + z2 * (1.0 / 362880 - z * (1.0 / 39916800)) +
                   z4 * ((1.0 / 6227020800 - z * (1.0 / 1307674368000)) + z2 * (1.0 / 355687428096000));
  // y + y^3 (-1/6 + z r), the low part of y entering through its derivative.
  *sine = y - ((z * (0.5 * yLow - v * r) - yLow) + v * (1.0 / 6));
}

template <typename T>
inline T SineNearZero(T y, T yLow) {
  T sine;
  SineNearZeroOf(y, yLow, &sine);
  return sine;
}

template <typename T>
inline T CosineNearZero(T y, T yLow) {
  const T z = y * y, z2 = z * z, z4 = z2 * z2;
  const T r =
      z * (((1.0 / 24 - z * (1.0 / 720)) + z2 * (1.0 / 40320 - z * (1.0 / 3628800))) +
           z4 * ((1.0 / 479001600 - z * (1.0 / 87178291200)) + z2 * (1.0 / 20922789888000 - z * (1.0 / 6402373705728000))));
  // 1 - z / 2 rounds; what it lost is added back with the small terms.
  const T half = 0.5 * z, w = 1.0 - half;
  return w + (((1.0 - w) - half) + (z * r - y * yLow));
}

}  // namespace mdl_sine

// sin(x); outside [-pi, pi] (and for NaN) the C library's.
inline double MdlSine(double x) {
  using namespace mdl_sine;
  const double a = std::fabs(x);
  if (!(a <= kPiHigh)) return std::sin(x);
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
