#include "nearest_double.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace {

// A halfway point between two doubles has at most 767 significant digits, so
// the first 800 digits and one more that stands for a rest that is not zero
// round as the whole number does.
constexpr int kKeptDigits = 800;

// The value lies in [10^(m-1), 10^m) for its decimal magnitude m. Above
// 10^310 it is past the largest double, below 10^-326 under half the
// smallest; in between the integers decide.
constexpr int64_t kInfiniteMagnitude = 311;
constexpr int64_t kZeroMagnitude = -326;
// Exponents beyond this decide nothing that a smaller one does not.
constexpr int64_t kExponentBound = int64_t{1} << 50;

constexpr uint32_t kFivePow13 = 1220703125;

// The quotient below keeps 55 or 56 bits: 53 for the double, the rest to
// round with, and the remainder for what lies beyond.
constexpr int kQuotientBits = 56;

// Natural numbers of up to kLimbs limbs of 32 bits, lowest first. Within the
// magnitudes above the largest is a denominator of 5^1127 (801 digits
// times 10^-1127: 2617 bits) shifted by 56 bits, and its numerator, 56 bits
// longer; with exponents from 0 up, numerators stay below 10^311.
class Natural {
 public:
  static constexpr int kLimbs = 112;

  bool IsZero() const { return size_ == 0; }
  int BitLength() const { return size_ ? (size_ - 1) * 32 + std::bit_width(limb_[size_ - 1]) : 0; }

  void MultiplyAdd(uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (int i = 0; i < size_; ++i) {
      const uint64_t product = uint64_t{limb_[i]} * factor + carry;
      limb_[i] = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry) Push(static_cast<uint32_t>(carry));
  }

  void MultiplyByPowerOfFive(int64_t power) {
    for (; power >= 13; power -= 13) MultiplyAdd(kFivePow13, 0);
    uint32_t factor = 1;
    for (; power > 0; --power) factor *= 5;
    MultiplyAdd(factor, 0);
  }

  void ShiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int whole = bits / 32;
    const int part = bits % 32;
    const uint32_t top = part ? limb_[size_ - 1] >> (32 - part) : 0;
    assert(size_ + whole + 1 <= kLimbs);
    for (int i = size_ - 1; i >= 0; --i) {
      const uint32_t below = part && i > 0 ? limb_[i - 1] >> (32 - part) : 0;
      limb_[i + whole] = limb_[i] << part | below;
    }
    std::fill(limb_, limb_ + whole, 0u);
    size_ += whole;
    if (top) Push(top);
  }

  void ShiftRightOne() {
    for (int i = 0; i < size_; ++i) {
      const uint32_t above = i + 1 < size_ ? limb_[i + 1] << 31 : 0;
      limb_[i] = limb_[i] >> 1 | above;
    }
    Trim();
  }

  bool AtLeast(const Natural& other) const {
    if (size_ != other.size_) return size_ > other.size_;
    for (int i = size_ - 1; i >= 0; --i) {
      if (limb_[i] != other.limb_[i]) return limb_[i] > other.limb_[i];
    }
    return true;
  }

  // this - other, for other not above this.
  void Subtract(const Natural& other) {
    uint32_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      const uint64_t taken = uint64_t{i < other.size_ ? other.limb_[i] : 0u} + borrow;
      borrow = limb_[i] < taken;
      limb_[i] = static_cast<uint32_t>(uint64_t{limb_[i]} - taken);
    }
    Trim();
  }

 private:
  void Push(uint32_t limb) {
    assert(size_ < kLimbs);
    limb_[size_++] = limb;
  }
  void Trim() {
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }

  uint32_t limb_[kLimbs] = {};
  int size_ = 0;
};

double FromBits(bool negative, uint64_t bits) {
  return std::bit_cast<double>(bits | (negative ? uint64_t{1} << 63 : 0));
}

constexpr uint64_t kInfinityBits = uint64_t{0x7ff} << 52;

// The first kKeptDigits significant digits as an integer, with a last 1
// standing for the rest when that is not all zeros.
struct SignificantDigits {
  Natural value;
  int64_t count = 0;    // digits in value
  int64_t dropped = 0;  // digits after them, not in value

  void Take(std::string_view digits) {
    for (char c : digits) {
      if (count == 0 && c == '0') continue;
      if (count == kKeptDigits) {
        ++dropped;
        restNonZero = restNonZero || c != '0';
        continue;
      }
      chunk = chunk * 10 + static_cast<uint32_t>(c - '0');
      chunkScale *= 10;
      ++count;
      if (chunkScale == 1000000000) Flush();
    }
  }
  void Finish() {
    Flush();
    if (restNonZero) {
      value.MultiplyAdd(10, 1);
      ++count;
      --dropped;
    }
  }

 private:
  void Flush() {
    if (chunkScale > 1) value.MultiplyAdd(chunkScale, chunk);
    chunk = 0;
    chunkScale = 1;
  }
  uint32_t chunk = 0;
  uint32_t chunkScale = 1;
  bool restNonZero = false;
};

}  // namespace

double NearestDouble(const DecimalText& number) {
  SignificantDigits digits;
  digits.Take(number.whole);
  digits.Take(number.fraction);
  digits.Finish();
  if (digits.count == 0) return FromBits(number.negative, 0);

  // value = digits * 10^exponent
  const int64_t exponent = std::clamp(number.exponent, -kExponentBound, kExponentBound) -
                           static_cast<int64_t>(number.fraction.size()) + digits.dropped;
  const int64_t magnitude = digits.count + exponent;
  if (magnitude > kInfiniteMagnitude) return FromBits(number.negative, kInfinityBits);
  if (magnitude < kZeroMagnitude) return FromBits(number.negative, 0);

  // value = numerator / denominator * 2^binaryExponent, the powers of ten
  // split into their fives and twos.
  Natural numerator = digits.value;
  Natural denominator;
  denominator.MultiplyAdd(1, 1);
  if (exponent >= 0) {
    numerator.MultiplyByPowerOfFive(exponent);
  } else {
    denominator.MultiplyByPowerOfFive(-exponent);
  }
  int64_t binaryExponent = exponent;

  // Scaled so that the quotient has 55 or 56 bits.
  const int shift = kQuotientBits - 1 - (numerator.BitLength() - denominator.BitLength());
  if (shift >= 0) {
    numerator.ShiftLeft(shift);
  } else {
    denominator.ShiftLeft(-shift);
  }
  binaryExponent -= shift;

  uint64_t quotient = 0;
  denominator.ShiftLeft(kQuotientBits);
  for (int bit = kQuotientBits; bit >= 0; --bit) {
    if (numerator.AtLeast(denominator)) {
      numerator.Subtract(denominator);
      quotient |= uint64_t{1} << bit;
    }
    denominator.ShiftRightOne();
  }
  const bool sticky = !numerator.IsZero();

  // value = (quotient + a fraction that sticky tells apart from 0) *
  // 2^binaryExponent: keep 53 bits, fewer below the normal range, and
  // round the rest half to even.
  constexpr int kMantissaBits = 53;
  constexpr int64_t kLowestBit = -1074;  // weight of the smallest double's bit
  const int64_t drop =
      std::max<int64_t>(std::bit_width(quotient) - kMantissaBits, kLowestBit - binaryExponent);
  if (drop > kQuotientBits + 2) return FromBits(number.negative, 0);  // under half the smallest
  uint64_t mantissa = quotient >> drop;
  const uint64_t rest = quotient & ((uint64_t{1} << drop) - 1);
  const uint64_t half = uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (sticky || (mantissa & 1)))) ++mantissa;
  int64_t power = binaryExponent + drop;  // value = mantissa * 2^power
  if (mantissa == uint64_t{1} << kMantissaBits) {
    mantissa >>= 1;
    ++power;
  }
  constexpr uint64_t kHiddenBit = uint64_t{1} << (kMantissaBits - 1);
  if (mantissa < kHiddenBit) return FromBits(number.negative, mantissa);  // below the normal range
  const int64_t biased = power + (kMantissaBits - 1) + 1023;
  if (biased >= 0x7ff) return FromBits(number.negative, kInfinityBits);
  return FromBits(number.negative, static_cast<uint64_t>(biased) << 52 | (mantissa - kHiddenBit));
}
