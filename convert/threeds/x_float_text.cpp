#include "x_float_text.h"

#include <charconv>

namespace x_number_text {

// The digits are counted first and written from the last pair back, in
// place.
char* WriteDigits(uint64_t value, char* out) {
  int count = 1;
  for (uint64_t rest = value; rest >= 10 && count < 20; rest /= 10) ++count;
  char* const end = out + count;
  char* at = end;
  while (value >= 100) {
    const uint64_t pair = value % 100;
    value /= 100;
    at -= 2;
    at[0] = kDigitPairs[2 * pair];
    at[1] = kDigitPairs[2 * pair + 1];
  }
  if (value >= 10) {
    at[-2] = kDigitPairs[2 * value];
    at[-1] = kDigitPairs[2 * value + 1];
  } else {
    at[-1] = static_cast<char>('0' + value);
  }
  return end;
}

char* WriteLargeFloatText(float value, char* out) {
  return std::to_chars(out, out + kFloatTextBytes, static_cast<double>(value), std::chars_format::fixed, 6).ptr;
}

}  // namespace x_number_text
