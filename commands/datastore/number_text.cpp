#include "number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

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

std::string IntegerText(int32_t value) {
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  std::string text = value < 0 ? "-" : "";
  while (n) text.push_back(digits[--n]);
  return text;
}

std::string FloatText(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return "0.";
  // The exact decimal expansion of a float has at most 112 significant digits,
  // so 121 of them hold it whole and the two roundings below see true digits.
  char exact[160];
  std::snprintf(exact, sizeof exact, "%.120e", std::fabs(static_cast<double>(value)));
  std::string all(1, exact[0]);
  const char* p = exact + 2;
  while (IsDigit(*p)) all.push_back(*p++);
  int exponent = std::atoi(p + 1) + 1;  // value = 0.d1d2... x 10^exponent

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
  int power = exponent - 1;
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%03d", power < 0 ? '-' : '+', power < 0 ? -power : power);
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
  if (*p == '+' || *p == '-') ++p;
  const char* mantissa = p;
  while (IsDigit(*p)) ++p;
  bool digits = p != mantissa;
  if (*p == '.') {
    const char* fraction = ++p;
    while (IsDigit(*p)) ++p;
    digits = digits || p != fraction;
  }
  if (!digits) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) ++q;
      p = q;
    }
  }
  // Only the prefix goes to strtod, so its hexadecimal and "inf" forms never apply.
  std::string prefix(text, static_cast<size_t>(p - text));
  return std::strtod(prefix.c_str(), nullptr);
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
