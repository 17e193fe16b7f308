#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "nearest_double.h"

namespace {

constexpr int kSignificantDigits = 12;
constexpr int kWideDigits = 17;

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rounds a digit string half up to its first count digits. A carry out of the
// first digit gives "1" followed by zeros and raises the exponent by one.
std::string RoundHalfUp(const std::string& digits, size_t count, int* exponent) {
  std::string kept = digits.substr(0, count);
  kept.resize(count, '0');
  if (digits.size() > count && digits[count] >= '5') {
    size_t i = count;
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
      kept.pop_back();
      ++*exponent;
    } else {
      ++kept[i - 1];
    }
  }
  return kept;
}

// Drops the zeros at the end of the fraction of a text that has a point.
void DropFractionZeros(std::string* text) {
  if (text->find('.') == std::string::npos) return;
  while (text->back() == '0') text->pop_back();
}

}  // namespace

std::string ExactDigits(float value, int* exponent) {
  char exact[kExactDigits + 16];
  const std::to_chars_result written = std::to_chars(exact, exact + sizeof exact, static_cast<double>(value),
                                                     std::chars_format::scientific, kExactDigits - 1);
  // d.ddd...e+XX or e-XX
  std::string digits(1, exact[0]);
  digits.append(exact + 2, kExactDigits - 1);
  const char* power = exact + kExactDigits + 2;
  const bool negative = *power == '-';
  int magnitude = 0;
  for (const char* p = power + 1; p < written.ptr; ++p) magnitude = magnitude * 10 + (*p - '0');
  *exponent = (negative ? -magnitude : magnitude) + 1;
  return digits;
}

void PutIntegerText(int32_t value, char* out) {
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) *out++ = '-';
  while (n) *out++ = digits[--n];
  *out = '\0';
}

std::string IntegerText(int32_t value) {
  char text[kIntegerTextRoom];
  PutIntegerText(value, text);
  return text;
}

void PutFixedText(float value, char* out) {
  *std::to_chars(out, out + kFixedTextRoom - 1, static_cast<double>(value), std::chars_format::fixed, 6).ptr = '\0';
}

std::string FloatText(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return "0.";
  int exponent;  // value = 0.d1d2... x 10^exponent
  const std::string all = ExactDigits(std::fabs(value), &exponent);

  std::string wide = RoundHalfUp(all, kWideDigits, &exponent);
  const int digitsBeforePoint = exponent;  // decides the form, before the second rounding
  std::string text = value < 0 ? "-" : "";
  if (digitsBeforePoint >= 0 && digitsBeforePoint <= kSignificantDigits) {
    std::string kept = RoundHalfUp(wide, kSignificantDigits, &exponent);
    size_t fraction = static_cast<size_t>(kSignificantDigits - digitsBeforePoint);
    size_t whole = static_cast<size_t>(exponent);  // one more after a carry
    kept.resize(whole + fraction, '0');
    text += whole ? kept.substr(0, whole) : "0";
    if (fraction) {
      // Appended, not "." + substr: GCC 12 at -O3 takes that for an
      // overlapping copy (-Wrestrict).
      std::string tail(1, '.');
      tail.append(kept, whole, std::string::npos);
      DropFractionZeros(&tail);
      text += tail;
    }
    return text;
  }
  std::string kept = RoundHalfUp(wide, kSignificantDigits, &exponent);
  std::string mantissa = kept.substr(0, 1) + "." + kept.substr(1);
  DropFractionZeros(&mantissa);
  // A float's power of ten lies within -45 and 38: three digits.
  const int power = exponent - 1;
  const int digits = power < 0 ? -power : power;
  const char tail[] = {'e', power < 0 ? '-' : '+', static_cast<char>('0' + digits / 100),
                       static_cast<char>('0' + digits / 10 % 10), static_cast<char>('0' + digits % 10), '\0'};
  return text + mantissa + tail;
}

int32_t LeadingInteger(const char* text) {
  if (!text) return 0;
  while (IsCSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  uint32_t value = 0;
  for (; IsDigit(*text); ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

double LeadingNumber(const char* text) {
  if (!text) return 0.0;
  while (IsCSpace(*text)) ++text;
  const char* p = text;
  DecimalText number;
  number.negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  const char* whole = p;
  while (IsDigit(*p)) ++p;
  number.whole = std::string_view(whole, static_cast<size_t>(p - whole));
  if (*p == '.') {
    const char* fraction = ++p;
    while (IsDigit(*p)) ++p;
    number.fraction = std::string_view(fraction, static_cast<size_t>(p - fraction));
  }
  if (number.whole.empty() && number.fraction.empty()) return 0.0;
  // An "e" without digits after it, and the hexadecimal and "inf" forms of
  // strtod, are not part of the number.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    const bool negative = *q == '-';
    if (*q == '+' || *q == '-') ++q;
    // Saturates long before it could wrap: past 10^15 every exponent gives
    // the same 0 or infinity for any text that fits memory.
    constexpr int64_t kExponentCap = 1000000000000000;
    int64_t exponent = 0;
    for (; IsDigit(*q); ++q) exponent = std::min(exponent * 10 + (*q - '0'), kExponentCap);
    number.exponent = negative ? -exponent : exponent;
  }
  return NearestDouble(number);
}

float NarrowToFloat(double value) {
  // Halfway between FLT_MAX and 2^128 rounds to even, which is infinity.
  constexpr double kOverflow = 0x1.ffffffp+127;
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

int32_t TruncateToInteger(float value) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  double v = value;
  if (!(v >= -kLimit && v < kLimit)) return 0;
  int64_t truncated = static_cast<int64_t>(v);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(truncated)));
}
