// Numbers in the plain form the 3DS converter writes them ("-12.500000",
// "1204"), read in one pass straight from the text. Anything else, and the
// rare value this pass cannot round as strtof does, is left to the general
// readers (ParseXFloat, ParseXInteger), which give the same results.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace xtext {

enum CharClass : unsigned char { kOther = 0, kSpace = 1, kPunctuation = 2 };

struct CharClasses {
  unsigned char of[256] = {};
  constexpr CharClasses() {
    for (unsigned char c : {' ', '\t', '\n', '\r'}) of[c] = kSpace;
    for (unsigned char c : {'{', '}', ';', ',', '"'}) of[c] = kPunctuation;
  }
};
inline constexpr CharClasses kCharClasses;

inline unsigned char ClassOf(char c) { return kCharClasses.of[static_cast<unsigned char>(c)]; }
inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
// Where a word ends: the text's end, a space or punctuation.
inline bool EndsWord(const char* p, const char* end) { return p == end || ClassOf(*p) != kOther; }

// The value of eight digit bytes, the first one lowest (fast_float's way).
inline uint64_t EightDigits(uint64_t digits) {
  digits = digits * 10 + (digits >> 8);
  return (((digits & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
          (((digits >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
         32;
}

inline constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Digits appended to *value, at most 19 of them (more could overflow) and
// their number in *count; the end of the digits, or null when there are too
// many. Eight bytes at a time where the text holds them: the digits the
// 3DS converter writes come in runs of one to eight.
inline const char* ScanDigits(const char* p, const char* end, uint64_t* value, int* count) {
  const char* first = p;
  uint64_t v = *value;
  if constexpr (std::endian::native == std::endian::little) {
    if (end - p >= 8) {
      uint64_t bytes;
      std::memcpy(&bytes, p, sizeof bytes);
      const uint64_t digits = bytes - 0x3030303030303030ull;
      // A byte's top bit set where it is no digit; a borrow or carry only
      // runs upwards, so the bytes up to the first non-digit are right.
      const uint64_t nonDigits = (digits | (digits + 0x7676767676767676ull)) & 0x8080808080808080ull;
      const int run = nonDigits == 0 ? 8 : std::countr_zero(nonDigits) / 8;
      if (run > 0) {
        // Shifted up, the bytes below the run read as leading zeros.
        v = v * kPowersOfTen[run] + EightDigits(run == 8 ? digits : digits << (8 * (8 - run)));
        p += run;
      }
      if (run < 8) {
        *value = v;
        *count = run;
        return p;
      }
    }
  }
  const char* last = end - first > 20 ? first + 20 : end;
  for (; p < last && IsDigit(*p); ++p) v = v * 10 + static_cast<unsigned>(*p - '0');
  if (p - first > 19) return nullptr;
  *value = v;
  *count = static_cast<int>(p - first);
  return p;
}

// "-?digits(.digits)?" up to the word's end: the end, or null to leave the
// word to ParseXFloat.
inline const char* ScanPlainFloat(const char* p, const char* end, float* value) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t mantissa = 0;
  int whole = 0, fraction = 0;
  p = ScanDigits(p, end, &mantissa, &whole);
  if (p == nullptr || whole == 0) return nullptr;
  if (p < end && *p == '.') {
    p = ScanDigits(p + 1, end, &mantissa, &fraction);
    if (p == nullptr || fraction == 0) return nullptr;
  }
  if (whole + fraction > 19 || mantissa > (uint64_t{1} << 53) || !EndsWord(p, end)) return nullptr;
  // Both operands are exact doubles, so the quotient is the double nearest
  // the decimal. Rounding that to float is rounding the decimal itself
  // unless the quotient lies exactly halfway between two floats, which goes
  // the general way. With at most 2^53 over 10^19 the quotient is 0 or
  // between 1e-19 and 2^53: never a subnormal float, never past the largest.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                       1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  const double quotient = static_cast<double>(mantissa) / kPowers[fraction];
  uint64_t bits;
  std::memcpy(&bits, &quotient, sizeof bits);
  constexpr uint64_t kBelowFloat = (uint64_t{1} << 29) - 1;  // the bits a double holds past a float
  if ((bits & kBelowFloat) == (uint64_t{1} << 28)) return nullptr;
  const float rounded = static_cast<float>(quotient);
  *value = negative ? -rounded : rounded;
  return p;
#else
  (void)p, (void)end, (void)value;
  return nullptr;  // wider intermediates would round twice
#endif
}

// "-?digits" of at most 18 digits up to the word's end: the end, or null to
// leave the word to ParseXInteger.
inline const char* ScanPlainInteger(const char* p, const char* end, int64_t* value) {
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int count = 0;
  p = ScanDigits(p, end, &digits, &count);
  if (p == nullptr || count == 0 || count > 18 || !EndsWord(p, end)) return nullptr;
  *value = negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits);
  return p;
}

}  // namespace xtext
