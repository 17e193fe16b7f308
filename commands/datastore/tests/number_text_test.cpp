// The number texts of the memory and cached stores, and their readings.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "number_text.h"

namespace {

// Floats of every exponent, subnormals among them: the ends and middle of
// each binade and a few mantissas picked at random, both signs, and the
// integers around 2^24 whose digits a 24-bit precision loses.
std::vector<float> SampleFloats() {
  // The fixed seed makes the random mantissas the same on every run.
  std::mt19937 random(20240601);
  std::vector<float> floats;
  // Exponent 0 gives zeros and subnormals; 255, the infinities and NaNs, is left out, so every
  // sample is finite.
  for (uint32_t exponent = 0; exponent < 255; ++exponent) {
    std::vector<uint32_t> fractions = {0, 1, 2, 0x400000, 0x7ffffe, 0x7fffff};
    for (int i = 0; i < 24; ++i) fractions.push_back(random() & 0x7fffff);
    for (uint32_t fraction : fractions) {
      // The sign goes in bit 31, the biased exponent in bits 23 to 30, and the fraction in the low
      // 23 bits.
      for (uint32_t sign : {0u, 1u}) floats.push_back(std::bit_cast<float>(sign << 31 | exponent << 23 | fraction));
    }
  }
  for (float f : {16777215.0f, 16777216.0f, 16777214.0f, 8388607.5f, 0.1f, 0.3f, 1e-3f, 123456.789f}) {
    floats.push_back(f);
    floats.push_back(-f);
  }
  return floats;
}

std::string Printed(const char* format, double value) {
  char text[256];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Bit patterns are compared so that -0 differs from +0, which == would treat as equal.
bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

TEST(ExactDigits, AreThoseOfTheCLibrary) {
  for (float f : SampleFloats()) {
    // Zero, negatives and infinities are skipped, leaving positive finite floats.
    if (!(f > 0) || std::isinf(f)) continue;
    const std::string printed = Printed("%.120e", static_cast<double>(f));
    int exponent = 0;
    const std::string digits = ExactDigits(f, &exponent);
    // The expected digits are the printed mantissa with its point removed. The exponent is the
    // printed one plus one, placing the point before the first digit: 1.5 gives digits starting 15
    // and exponent 1.
    ASSERT_EQ(digits, printed.substr(0, 1) + printed.substr(2, kExactDigits - 1)) << printed;
    // atoi starts at the exponent's sign only when the leading digit plus the 120 printed decimals
    // number kExactDigits.
    ASSERT_EQ(exponent, std::atoi(printed.c_str() + kExactDigits + 2) + 1) << printed;
  }
}

TEST(FixedAndIntegerTexts, AreThoseOfPrintf) {
  std::vector<float> floats = SampleFloats();
  // Infinities and NaNs of both signs must also match what %f prints.
  for (float special : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    floats.push_back(special);
    floats.push_back(-special);
  }
  // Ties at the sixth decimal round to even: 2^-7 and its odd multiples.
  for (float tie : {0.0078125f, 0.0234375f, 1.0078125f, 2.5000005e-7f}) floats.push_back(tie);
  for (float f : floats) {
    char text[kFixedTextRoom];
    PutFixedText(f, text);
    ASSERT_EQ(text, Printed("%f", static_cast<double>(f))) << std::bit_cast<uint32_t>(f);
  }
  std::mt19937 random(7);
  std::vector<int32_t> integers = {0, 1, -1, 9, 10, -10, 99, 100, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  // An arithmetic shift by i mod 32 spreads the random values over every magnitude, from the full
  // 32 bits down to 0 or -1.
  for (int i = 0; i < 2000; ++i) integers.push_back(static_cast<int32_t>(random()) >> (i % 32));
  for (int32_t value : integers) {
    char text[kIntegerTextRoom], printed[kIntegerTextRoom];
    PutIntegerText(value, text);
    std::snprintf(printed, sizeof printed, "%d", value);
    ASSERT_STREQ(text, printed);
    // IntegerText must give the same digits as the buffer form.
    ASSERT_EQ(IntegerText(value), printed);
  }
}

// Texts have twelve significant digits with trailing zeros dropped, and -0 loses its sign. A whole
// number keeps its point unless its digits fill all twelve. Values below 0.1 or past twelve
// integer digits take exponent form with three exponent digits.
TEST(FloatText, TwelveDigitTexts) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {3.0f, "3."},
      {0.5f, "0.5"},
      {-2.75f, "-2.75"},
      {100.0f, "100."},
      {0.0f, "0."},
      {-0.0f, "0."},
      {0.1f, "0.10000000149"},
      {12345.678f, "12345.6777344"},
      {0.01f, "9.99999977648e-003"},
      {1e20f, "1.00000002004e+020"},
      {1e12f, "999999995904"},
      {1.5f, "1.5"},
      {0.05f, "5.00000007451e-002"},
      {0.25f, "0.25"},
      {1e11f, "99999997952."},
      {1e13f, "9.99999982797e+012"},
      {-1e-10f, "-1.00000001335e-010"},
      {16777216.0f, "16777216."},
      {std::numeric_limits<float>::max(), "3.40282346639e+038"},
      {std::numeric_limits<float>::denorm_min(), "1.40129846432e-045"},
      {0.99999994f, "0.999999940395"},
      {999999.9375f, "999999.9375"},
      {9.9999998e-5f, "9.99999974738e-005"},
      {99999.99f, "99999.9921875"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) {
    std::string text = FloatText(c.value);
    EXPECT_EQ(text, c.text) << c.value;
    EXPECT_LT(text.size(), 32u);
  }
}

TEST(IntegerText, DecimalTexts) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {{42, "42"}, {-7, "-7"}, {0, "0"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const Case& c : cases) EXPECT_EQ(IntegerText(c.value), c.text);
}

// Reads like atoi: leading C whitespace and one sign, then decimal digits only, so hex and a blank
// after the sign give 0. Overflow keeps the low 32 bits: 99999999999 - 23 * 4294967296 =
// 1215752191.
TEST(LeadingInteger, AtoiReading) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"42", 42},          {"  -12abc", -12},   {"3.9", 3},   {"+5", 5},         {"abc", 0},
      {"0x1A", 0},         {"", 0},             {" \t\n\v\f\r17", 17},            {"- 5", 0},
      {"4294967297", 1},   {"2147483648", INT32_MIN},        {"-2147483648", INT32_MIN},
      {"99999999999", 1215752191},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.value) << c.text;
  EXPECT_EQ(LeadingInteger(nullptr), 0);
}

// Reads like atof without hex, infinity or NaN, which all give 0. An exponent marker with no
// digits after it is ignored, so 1e+ reads as 1.
TEST(LeadingNumber, AtofReading) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"2.5", 2.5},   {"1e3", 1000.0}, {" 7.25x", 7.25}, {"abc", 0.0},  {"-.5", -0.5}, {"5.", 5.0},
      {".", 0.0},     {"1e", 1.0},     {"1e+", 1.0},     {"-1E-2z", -0.01},            {"0x10", 0.0},
      {"inf", 0.0},   {"nan", 0.0},    {"+3", 3.0},      {"12abc", 12.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
  // Overflow gives infinity rather than stopping at the largest double.
  EXPECT_TRUE(std::isinf(LeadingNumber("1e999")));
  EXPECT_EQ(LeadingNumber(nullptr), 0.0);
}

// Twelve digits are more than a float needs, so its text reads back as the
// float itself.
TEST(FloatText, ReadsBackAsTheSameFloat) {
  for (float f : SampleFloats()) {
    // Zero is skipped because -0 prints as 0. and reads back as +0. Infinity is skipped because
    // its text inf reads as 0.
    if (f == 0 || std::isinf(f)) continue;
    const std::string text = FloatText(f);
    ASSERT_EQ(std::bit_cast<uint32_t>(NarrowToFloat(LeadingNumber(text.c_str()))), std::bit_cast<uint32_t>(f))
        << text;
  }
}

// The exact decimal text of the point halfway between a double and the next
// one up: value = (2 * mantissa + 1) * 2^(exponent - 1), printed from a long
// double, which holds it exactly.
std::string HalfwayText(uint64_t bits) {
  // For a normal double the implicit bit joins the fraction and the exponent is the biased one
  // minus 1075; a subnormal has no implicit bit and exponent -1074. For 1.0, mantissa 2^52 and
  // exponent -52 give the halfway point (2^53 + 1) * 2^-53 = 1 + 2^-53.
  const uint64_t biased = bits >> 52;
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  const uint64_t mantissa = biased ? fraction | uint64_t{1} << 52 : fraction;
  const int exponent = biased ? static_cast<int>(biased) - 1075 : -1074;
  const long double halfway = std::ldexp(static_cast<long double>(2 * mantissa + 1), exponent - 1);
  char text[1300];
  std::snprintf(text, sizeof text, "%.1100Le", halfway);
  return text;
}

// Texts that take strtod's every path: store texts, shortest round-trip
// texts of doubles of every size, the exact halfway points between doubles
// and what lies just above and below them, digits past the 800 that decide,
// and the ends of the range.
TEST(LeadingNumber, IsWhatStrtodReads) {
  std::vector<std::string> texts;
  for (float f : SampleFloats()) {
    texts.push_back(FloatText(f));
    char fixed[kFixedTextRoom];
    PutFixedText(f, fixed);
    texts.push_back(fixed);
  }
  std::mt19937_64 random(11);
  for (int i = 0; i < 3000; ++i) {
    // Clearing the sign bit and skipping exponent 0x7ff leaves only finite non-negative doubles to
    // print.
    const uint64_t bits = random() & ~(uint64_t{1} << 63);
    if ((bits >> 52) == 0x7ff) continue;
    texts.push_back(Printed("%.17g", std::bit_cast<double>(bits)));
    texts.push_back(Printed("%.9g", std::bit_cast<double>(bits)));
  }
  std::vector<uint64_t> halfways = {0, 1, 2, (uint64_t{1} << 52) - 1, uint64_t{1} << 52, 0x7fefffffffffffff,
                                    0x3ff0000000000000, 0x4340000000000000};
  // Random bit patterns below the largest finite double, each a finite non-negative value.
  for (int i = 0; i < 300; ++i) halfways.push_back(random() % 0x7fefffffffffffff);
  for (uint64_t bits : halfways) {
    const std::string halfway = HalfwayText(bits);
    const size_t e = halfway.find('e');
    const std::string mantissa = halfway.substr(0, e), power = halfway.substr(e);
    texts.push_back(halfway);                                       // a tie: to even
    texts.push_back(mantissa + "1" + power);                        // just above
    texts.push_back(mantissa + std::string(400, '0') + "1" + power);  // above, past the digits kept
    texts.push_back(mantissa.substr(0, 40) + power);                 // below
    texts.push_back("-" + mantissa.substr(0, 780) + "9" + power);
  }
  const char* ends[] = {
      "1.7976931348623157e308", "1.7976931348623158e308", "1.797693134862315807937289714053e308",
      "1.7976931348623159e308", "2.4703282292062327e-324", "2.4703282292062328e-324", "4.9e-324", "5e-324",
      "2.2250738585072011e-308", "2.2250738585072014e-308", "1e-400", "-1e-400", "1e400", "-0", "-0.0e99",
      "0e-99999999999999999999", "1e99999999999999999999", "1e-99999999999999999999", "123456789012345678901234567890",
      "9007199254740993", "9007199254740993.0000000000000000000001", "0.5e1", "1e+0", "1e-0"};
  texts.insert(texts.end(), std::begin(ends), std::end(ends));
  // Thousands of digits around the point still reduce to small values. 0. followed by 20000 zeros
  // then 1, times e20005, is 10000. 1 followed by 20000 zeros, times e-20000, is 1. 5000 nines
  // times e-5000 lies within 10^-5000 of 1 and rounds to 1.
  texts.push_back("0." + std::string(20000, '0') + "1e20005");
  texts.push_back("1" + std::string(20000, '0') + "e-20000");
  texts.push_back(std::string(5000, '9') + "e-5000");
  for (const std::string& text : texts) {
    ASSERT_TRUE(SameBits(LeadingNumber(text.c_str()), std::strtod(text.c_str(), nullptr)))
        << text.substr(0, 200) << " gives " << LeadingNumber(text.c_str());
  }
}

// Values past the float range become infinity of their sign. 3.4028235e38 is just above FLT_MAX
// but nearer to it than to the next step, so it rounds down to it.
TEST(NarrowToFloat, NearestFloatOrInfinity) {
  EXPECT_EQ(NarrowToFloat(3.7), 3.7f);
  EXPECT_EQ(NarrowToFloat(1e39), std::numeric_limits<float>::infinity());
  EXPECT_EQ(NarrowToFloat(-1e39), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(NarrowToFloat(3.4028235e38), std::numeric_limits<float>::max());
  EXPECT_TRUE(std::isnan(NarrowToFloat(std::nan(""))));
}

// Truncates toward zero, then keeps the low 32 bits. 1e10 - 2 * 4294967296 = 1410065408, and
// 4294967296 leaves 0. 1e19f is a multiple of 2^40, so its low 32 bits are all 0. NaN and infinity
// give 0.
TEST(TruncateToInteger, TowardZeroWithLow32Bits) {
  struct Case {
    float value;
    int32_t result;
  } cases[] = {
      {3.9f, 3},           {-3.9f, -3},         {0.5f, 0},           {3000000000.0f, -1294967296},
      {-3000000000.0f, 1294967296},             {1e19f, 0},          {-1e19f, 0},
      {4294967296.0f, 0},  {1e10f, 1410065408},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncateToInteger(c.value), c.result) << c.value;
  EXPECT_EQ(TruncateToInteger(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(TruncateToInteger(std::numeric_limits<float>::infinity()), 0);
}

}  // namespace
