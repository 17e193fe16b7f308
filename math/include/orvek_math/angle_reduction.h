// An angle reduced by quarter turns: x = (4k + quadrant) pi / 2 + y + yLow,
// |y| <= pi / 4 (a hair above it after rounding). Plain double arithmetic
// only, so the bits are the same wherever each step is rounded to double.
#pragma once

#include <bit>
#include <cstdint>

namespace orvek_math {

struct ReducedAngle {
  int quadrant = 0;  // 0 to 3
  double y = 0;
  double yLow = 0;
};

namespace reduction {

inline constexpr double kTwoOverPi = 0.6366197723675814;
// pi / 2 in three parts; the first two have 33 significant bits, so their
// products with a quarter-turn count below 2^20 are exact.
inline constexpr double kHalfPi1 = 0x1.921fb544p+0;
inline constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
inline constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
// pi / 2 as a double and the remainder.
inline constexpr double kHalfPiHigh = 1.5707963267948966;
inline constexpr double kHalfPiLow = 6.123233995736766e-17;
// Adding this rounds a double below 2^51 to an integer (round to nearest).
inline constexpr double kRoundToInteger = 0x1.8p52;
// Below this the three-part subtraction applies; above it the bits of 2 / pi.
inline constexpr double kMediumLimit = 0x1p20;

// The bits of 2 / pi after the binary point, 32 at a time: enough for the
// largest double (its last bit lies 971 places above the point) and 192 more.
inline constexpr uint32_t kTwoOverPiBits[] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
    0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
    0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
    0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08,
};
inline constexpr int kWindowWords = 6;

// a * b as high + low exactly (Veltkamp's split; no fused multiply-add).
inline void ExactProduct(double a, double b, double* high, double* low) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double ca = kSplit * a, ah = ca - (ca - a), al = a - ah;
  const double cb = kSplit * b, bh = cb - (cb - b), bl = b - bh;
  *high = a * b;
  *low = ((ah * bh - *high) + ah * bl + al * bh) + al * bl;
}

// Bit `at` (0 the lowest) of a number held in 32-bit words, lowest first.
inline uint64_t BitsAt(const uint32_t* words, int count, int at, int bits) {
  uint64_t value = 0;
  for (int i = bits - 1; i >= 0; --i) {
    const int bit = at + i;
    const uint32_t word = bit >= 0 && bit / 32 < count ? words[bit / 32] : 0u;
    value = (value << 1) | ((bit >= 0 ? word >> (bit % 32) : 0u) & 1u);
  }
  return value;
}

// |x| of 2^20 and more (finite): x (2 / pi) modulo 4 from the bits of 2 / pi
// that matter, in integer arithmetic.
inline ReducedAngle ReduceLarge(double ax) {
  const uint64_t bits = std::bit_cast<uint64_t>(ax);
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int k = static_cast<int>(bits >> 52) - 1075;  // ax = m 2^k, k >= -32
  // Words before `first` add multiples of 4 only.
  const int first = k >= 34 ? (k - 2) / 32 : 0;
  // m times the window of words, lowest word first.
  uint32_t product[kWindowWords + 3] = {};
  const uint32_t m0 = static_cast<uint32_t>(m), m1 = static_cast<uint32_t>(m >> 32);
  for (int i = 0; i < kWindowWords; ++i) {
    const uint64_t word = kTwoOverPiBits[first + kWindowWords - 1 - i];
    uint64_t carry = 0;
    for (int j = 0; j < 2; ++j) {
      const uint64_t sum = product[i + j] + word * (j == 0 ? m0 : m1) + carry;
      product[i + j] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
    for (int j = i + 2; carry != 0 && j < kWindowWords + 3; ++j) {
      const uint64_t sum = uint64_t{product[j]} + carry;
      product[j] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
  }
  // The product's point lies `point` bits above its lowest bit (159 to 224).
  const int point = 32 * (first + kWindowWords) - k;
  const int count = kWindowWords + 3;
  int quadrant = static_cast<int>(BitsAt(product, count, point, 2));
  uint64_t high = BitsAt(product, count, point - 64, 64);
  uint64_t low = BitsAt(product, count, point - 128, 64);
  bool negative = false;
  if (high >> 63) {  // the nearer quarter turn is the next one
    quadrant = (quadrant + 1) & 3;
    negative = true;
    low = 0 - low;
    high = ~high + (low == 0 ? 1 : 0);
  }
  // The fraction (high, low) / 2^128 of a quarter turn, as two doubles of 53
  // bits each (signed conversions of exact values: no rounding anywhere).
  const double a = static_cast<double>(static_cast<int64_t>(high >> 11)) * 0x1p-53;
  const double b = static_cast<double>(static_cast<int64_t>(((high & 0x7ff) << 42) | (low >> 22))) * 0x1p-106;
  const double t = a + b, tLow = (a - t) + b;
  double y, yLow;
  ExactProduct(t, kHalfPiHigh, &y, &yLow);
  yLow += t * kHalfPiLow + tLow * kHalfPiHigh;
  const double sum = y + yLow;
  yLow = (y - sum) + yLow;
  return ReducedAngle{quadrant, negative ? -sum : sum, negative ? -yLow : yLow};
}

}  // namespace reduction

// ax >= 0 and finite.
inline ReducedAngle ReduceQuarterTurns(double ax) {
  using namespace reduction;
  if (ax >= kMediumLimit) return ReduceLarge(ax);
  const double n = (ax * kTwoOverPi + kRoundToInteger) - kRoundToInteger;
  // Exact: n kHalfPi1 lies within a factor of two of ax.
  const double r = ax - n * kHalfPi1;
  const double w = n * kHalfPi2;
  const double high = r - w;
  const double back = high - r;
  const double low = ((r - (high - back)) - (w + back)) - n * kHalfPi3;
  const double y = high + low;
  return ReducedAngle{static_cast<int32_t>(n) & 3, y, (high - y) + low};
}

}  // namespace orvek_math
