// Sine and cosine of a float, evaluated in double as the 64-bit Linux C
// library evaluates its single-precision ones (the same polynomials, the
// same reductions by quarter turns), so that the results the tested 64-bit
// build gave stay as they were while every build now computes them itself.
// Within 0.56 units in the last place; not always the nearest float.
// The polynomials and the 2/pi table are those of Arm's optimized-routines
// single-precision sine and cosine (MIT licence), which that library took in.
#pragma once

#include <bit>
#include <cstdint>

#include <orvek_math/angle_reduction.h>

namespace orvek_math {

namespace single_sine {

struct Polynomials {
  double c0, c1, c2, c3, c4;  // cosine
  double s1, s2, s3;          // sine
};

// The second has the cosine negated, for the quadrants where it is.
inline constexpr Polynomials kPolynomials[2] = {
    {0x1p0, -0x1.ffffffd0c621cp-2, 0x1.55553e1068f19p-5, -0x1.6c087e89a359dp-10, 0x1.99343027bf8c3p-16,
     -0x1.555545995a603p-3, 0x1.1107605230bc4p-7, -0x1.994eb3774cf24p-13},
    {-0x1p0, 0x1.ffffffd0c621cp-2, -0x1.55553e1068f19p-5, 0x1.6c087e89a359dp-10, -0x1.99343027bf8c3p-16,
     -0x1.555545995a603p-3, 0x1.1107605230bc4p-7, -0x1.994eb3774cf24p-13},
};
inline constexpr double kSign[4] = {1.0, -1.0, -1.0, 1.0};
inline constexpr double kHalfPi = 0x1.921fb54442d18p0;
inline constexpr double kTwoOverPiScaled = 0x1.45f306dc9c883p+23;  // 2 / pi * 2^24
inline constexpr double kPiOver2To63 = 0x1.921fb54442d18p-62;

// 32 bits of 2 / pi from every eighth bit (the first three start before the point).
inline constexpr uint32_t kTwoOverPiWindows[24] = {
    0xa2,       0xa2f9,     0xa2f983,   0xa2f9836e, 0xf9836e4e, 0x836e4e44, 0x6e4e4415, 0x4e441529,
    0x441529fc, 0x1529fc27, 0x29fc2757, 0xfc2757d1, 0x2757d1f5, 0x57d1f534, 0xd1f534dd, 0xf534ddc0,
    0x34ddc0db, 0xddc0db62, 0xc0db6295, 0xdb629599, 0x6295993c, 0x95993c43, 0x993c4390, 0x3c439041,
};

// The exponent and the top three bits of the fraction.
inline uint32_t Top12(float x) { return (std::bit_cast<uint32_t>(x) >> 20) & 0x7ff; }

// Odd n: the cosine polynomial, else the sine one; x2 = x * x.
inline float Polynomial(double x, double x2, const Polynomials& p, int n) {
  if ((n & 1) == 0) {
    const double x3 = x * x2;
    const double s1 = p.s2 + x2 * p.s3;
    const double x7 = x3 * x2;
    const double s = x + x3 * p.s1;
    return static_cast<float>(s + x7 * s1);
  }
  const double x4 = x2 * x2;
  const double c2 = p.c3 + x2 * p.c4;
  const double c1 = p.c0 + x2 * p.c1;
  const double x6 = x4 * x2;
  const double c = c1 + x4 * p.c2;
  return static_cast<float>(c + x6 * c2);
}

// |x| below 120: the nearest quarter turn n and x - n pi / 2, rounded once
// (as a fused multiply-add gives it: the C library's choice on processors
// with one).
inline double ReduceFast(double x, int* n) {
  const double r = x * kTwoOverPiScaled;
  *n = (static_cast<int32_t>(r) + 0x800000) >> 24;
  double product, error;
  reduction::ExactProduct(static_cast<double>(*n), kHalfPi, &product, &error);
  return (x - product) - error;  // x - product is exact: they lie within a factor of two
}

// Larger finite x: its fraction times 2 / pi in 64-bit integer arithmetic.
inline double ReduceLarge(uint32_t bits, int* n) {
  const uint32_t* windows = &kTwoOverPiWindows[(bits >> 26) & 15];
  const int shift = (bits >> 23) & 7;
  uint32_t m = ((bits & 0xffffff) | 0x800000) << shift;
  uint64_t r0 = uint64_t{m * windows[0]};
  const uint64_t r1 = uint64_t{m} * windows[4];
  const uint64_t r2 = uint64_t{m} * windows[8];
  r0 = (r2 >> 32) | (r0 << 32);
  r0 += r1;
  const uint64_t quarter = (r0 + (uint64_t{1} << 61)) >> 62;
  r0 -= quarter << 62;
  *n = static_cast<int>(quarter);
  return static_cast<double>(static_cast<int64_t>(r0)) * kPiOver2To63;
}

inline float Of(float y, bool cosine) {
  constexpr float kQuarterPi = 0x1.921fb6p-1f;
  double x = y;
  int n = 0;
  const uint32_t top = Top12(y);
  if (top < Top12(kQuarterPi)) {
    if (top < Top12(0x1p-12f)) return cosine ? 1.0f : y;
    return Polynomial(x, x * x, kPolynomials[0], cosine ? 1 : 0);
  }
  int turn = 0;
  if (top < Top12(120.0f)) {
    x = ReduceFast(x, &n);
    turn = n;
  } else if (top < Top12(__builtin_inff())) {
    const uint32_t bits = std::bit_cast<uint32_t>(y);
    x = ReduceLarge(bits, &n);
    turn = n + static_cast<int>(bits >> 31);
  } else {
    return y - y;  // NaN
  }
  const Polynomials& p = kPolynomials[(turn & 2) ? 1 : 0];
  return Polynomial(x * kSign[turn & 3], x * x, p, cosine ? n ^ 1 : n);
}

}  // namespace single_sine

inline float SinF(float x) { return single_sine::Of(x, false); }
inline float CosF(float x) { return single_sine::Of(x, true); }

}  // namespace orvek_math
