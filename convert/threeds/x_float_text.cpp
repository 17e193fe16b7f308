#include "x_float_text.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t kMillion = 1000000;

char* WriteDigits(uint64_t value, char* out) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// value * 10^6 rounded half to even, as an integer, for the floats where
// that fits 64 bits; false for the others (huge, infinite, not a number).
bool ScaledByMillion(uint32_t bits, uint64_t* scaled) {
  const uint32_t exponent = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & 0x7FFFFF;
  if (exponent == 0xFF) return false;
  // value = mantissa * 2^power
  const uint64_t mantissa = exponent == 0 ? fraction : (fraction | 0x800000u);
  const int power = exponent == 0 ? -149 : static_cast<int>(exponent) - 150;
  const uint64_t product = mantissa * kMillion;  // below 2^44
  if (power >= 0) {
    if (power > 19) return false;
    *scaled = product << power;
    return true;
  }
  const int shift = -power;
  if (shift >= 64) {
    *scaled = 0;  // below 2^44 / 2^64: rounds to 0
    return true;
  }
  uint64_t whole = product >> shift;
  const uint64_t rest = product & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  *scaled = whole;
  return true;
}

}  // namespace

char* WriteFloatText(float value, char* out) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  uint64_t scaled;
  if (!ScaledByMillion(bits, &scaled)) {
    return std::to_chars(out, out + kFloatTextBytes, static_cast<double>(value), std::chars_format::fixed, 6).ptr;
  }
  // printf keeps the sign of a negative value that rounds to zero.
  if ((bits >> 31) != 0) *out++ = '-';
  out = WriteDigits(scaled / kMillion, out);
  *out++ = '.';
  uint64_t decimals = scaled % kMillion;
  for (int i = 5; i >= 0; --i) {
    out[i] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  return out + 6;
}
