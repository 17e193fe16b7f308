// The characters of printf's "%f" for a float widened to double and of its
// "%i", without printf. The common cases are inline: the rows of the text
// write several numbers each, and their work overlaps once it is inlined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Enough for "%f" of any float: 39 digits, sign, point and six decimals.
inline constexpr size_t kFloatTextBytes = 48;

// Enough for "%i" of any int32_t: "-2147483648".
inline constexpr size_t kIntegerTextBytes = 11;

namespace x_number_text {

inline constexpr uint64_t kMillion = 1000000;

// "00" to "99", two digits per division.
inline constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// Any value's digits; returns their end.
char* WriteDigits(uint64_t value, char* out);
// "%f" of the floats ScaledByMillion leaves out.
char* WriteLargeFloatText(float value, char* out);

// Values below 100, the most that rows hold, without a branch on their
// digit count: one digit writes a second that the caller's next character
// replaces.
inline char* WriteSmallDigits(uint32_t value, char* out) {
  const char* pair = kDigitPairs + 2 * value;
  const bool two = value >= 10;
  out[0] = pair[two ? 0 : 1];
  out[1] = pair[1];
  return out + 1 + (two ? 1 : 0);
}

// value * 10^6 rounded half to even, as an integer, for the floats where
// that fits 64 bits; false for the others (huge, infinite, not a number).
inline bool ScaledByMillion(uint32_t bits, uint64_t* scaled) {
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
  const uint64_t whole = product >> shift;
  const uint64_t rest = product & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  // Rounding up as a sum, not a branch: the rest is as good as random.
  *scaled = whole + ((rest > half) | ((rest == half) & (whole & 1)));
  return true;
}

}  // namespace x_number_text

// Writes the text at out (kFloatTextBytes room) and returns its end; the
// bytes of the room behind the end may change.
inline char* WriteFloatText(float value, char* out) {
  using namespace x_number_text;
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  uint64_t scaled;
  if (!ScaledByMillion(bits, &scaled)) return WriteLargeFloatText(value, out);
  // printf keeps the sign of a negative value that rounds to zero.
  *out = '-';
  out += bits >> 31;
  const uint64_t whole = scaled / kMillion;
  out = whole < 100 ? WriteSmallDigits(static_cast<uint32_t>(whole), out) : WriteDigits(whole, out);
  *out++ = '.';
  // The six decimals as three pairs from one product: for n below 10^6,
  // n * 429497 holds n / 10^4 above bit 32 and the rest as a fraction,
  // whose products by 100 give the next pairs.
  uint64_t fraction = (scaled - whole * kMillion) * 429497u;
  for (int i = 0; i < 6; i += 2) {
    const uint64_t pair = fraction >> 32;
    out[i] = kDigitPairs[2 * pair];
    out[i + 1] = kDigitPairs[2 * pair + 1];
    fraction = (fraction & 0xFFFFFFFFu) * 100;
  }
  return out + 6;
}

// Writes the text at out (kIntegerTextBytes room) and returns its end; the
// bytes of the room behind the end may change.
inline char* WriteIntegerText(int32_t value, char* out) {
  using namespace x_number_text;
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
  }
  if (magnitude < 100) return WriteSmallDigits(magnitude, out);
  return WriteDigits(magnitude, out);
}
