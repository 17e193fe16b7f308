// Sine, cosine and arc cosine for the libraries' outputs: one implementation
// in plain double arithmetic, so that the 64-bit build, the 32-bit build and
// the Windows DLLs give the same bits, whatever the x87 unit's precision and
// whichever C library the build links (glibc's and msvcrt's differ in the
// last bits, and the 32-bit ones compute on the x87 unit).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

#include <orvek_math/angle_reduction.h>
#include <orvek_math/sine_kernels.h>
#include <orvek_math/single_sine.h>

namespace orvek_math {

namespace detail {

inline bool Finite(double x) { return (std::bit_cast<uint64_t>(x) & 0x7ff0000000000000u) != 0x7ff0000000000000u; }
inline double Magnitude(double x) { return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & 0x7fffffffffffffffu); }

// Sine (or, with `cosine`, cosine) of |x| from its quarter turns.
inline double OfReduced(const ReducedAngle& a, bool cosine) {
  const int quadrant = (a.quadrant + (cosine ? 1 : 0)) & 3;
  const double r = (quadrant & 1) ? CosineNearZero(a.y, a.yLow) : SineNearZero(a.y, a.yLow);
  return (quadrant & 2) ? -r : r;
}

// Arc sine of s in [0, 1/2] less s, over s: sum of (2n)! / (4^n n!^2 (2n + 1)) z^n,
// z = s^2 <= 1/4, through the terms above 1e-19 of the sum.
inline constexpr double kArcSineTerms[] = {
    0.16666666666666666,   0.075,                 0.044642857142857144,  0.030381944444444444,
    0.022372159090909092,  0.017352764423076924,  0.01396484375,         0.011551800896139705,
    0.009761609529194078,  0.008390335809616815,  0.0073125258735988454, 0.006447210311889649,
    0.005740037670841924,  0.005153309682319905,  0.004660143486915096,  0.004240907093679363,
    0.003880964558837669,  0.0035692053938259347, 0.003297059503473485,  0.0030578216492580306,
    0.002846178401108942,  0.00265787063820729,   0.0024894486782468836, 0.002338091892111975,
    0.0022014739737101384, 0.0020776610325181676, 0.0019650336162772837,
};

// The terms from the first one on, over z^first, by Horner's rule.
inline double ArcSineTerms(double z, int first) {
  double sum = kArcSineTerms[std::size(kArcSineTerms) - 1];
  for (int i = static_cast<int>(std::size(kArcSineTerms)) - 2; i >= first; --i) sum = kArcSineTerms[i] + z * sum;
  return sum;
}

inline double ArcSineTail(double z) { return z * ArcSineTerms(z, 0); }

// The same as high + low, the first term's 1/6 and the products kept whole:
// near s = 1/2 the tail is a twentieth of the arc sine.
inline void ArcSineTailPair(double z, double* high, double* low) {
  constexpr double kSixthHigh = 0.16666666666666666, kSixthLow = 9.25185853854297e-18;
  const double rest = z * ArcSineTerms(z, 1);
  const double u = kSixthHigh + rest, uLow = ((kSixthHigh - u) + rest) + kSixthLow;
  reduction::ExactProduct(z, u, high, low);
  *low += z * uLow;
}

}  // namespace detail

inline double Sin(double x) {
  if (!detail::Finite(x)) return x - x;  // NaN
  const double s = detail::OfReduced(ReduceQuarterTurns(detail::Magnitude(x)), false);
  return x < 0 ? -s : s;
}

inline double Cos(double x) {
  if (!detail::Finite(x)) return x - x;
  return detail::OfReduced(ReduceQuarterTurns(detail::Magnitude(x)), true);
}

// In [0, pi]; NaN outside [-1, 1]. The usual split: around 0 as pi / 2 less
// the arc sine, towards +-1 through the arc sine of s = sqrt((1 -+ x) / 2).
// The last sums carry what each step rounded off, so that the one rounding
// left is the result's (within one unit, nearly always the nearest double).
inline double Acos(double x) {
  constexpr double kHalfPiHigh = reduction::kHalfPiHigh, kHalfPiLow = reduction::kHalfPiLow;
  constexpr double kPi = 3.141592653589793, kPiLow = 2.0 * kHalfPiLow;
  const double a = detail::Magnitude(x);
  if (!(a <= 1.0)) return (x - x) / (x - x);
  if (a == 1.0) return x > 0 ? 0.0 : kPi + kPiLow;
  if (a < 0.5) {
    if (a < 0x1p-57) return kHalfPiHigh + kHalfPiLow;
    // pi / 2 - (x + x r), x r exact as a pair, the sums as pairs.
    double xr, xrLow;
    reduction::ExactProduct(x, detail::ArcSineTail(x * x), &xr, &xrLow);
    const double sine = x + xr, sineLow = (x - sine) + xr + xrLow;  // |x| > |x r|
    const double high = kHalfPiHigh - sine, highLow = ((kHalfPiHigh - high) - sine);
    return high + ((highLow + kHalfPiLow) - sineLow);
  }
  const double z = (1.0 - a) * 0.5;  // exact
  const double s = std::sqrt(z);     // correctly rounded (IEEE 754) in every build
  double r, rLow, rs, rsLow;
  detail::ArcSineTailPair(z, &r, &rLow);
  reduction::ExactProduct(r, s, &rs, &rsLow);
  // s as its high 21 bits and the rest, so that 2 s is exact in what follows.
  const double high = std::bit_cast<double>(std::bit_cast<uint64_t>(s) & 0xffffffff00000000u);
  const double lost = (z - high * high) / (s + high);
  const double w = rs + ((rsLow + rLow * s) + lost);  // asin(s) - high
  if (x < 0) return (kPi - 2.0 * high) + (kPiLow - 2.0 * w);  // the first difference is exact
  return 2.0 * (high + w);
}

}  // namespace orvek_math
