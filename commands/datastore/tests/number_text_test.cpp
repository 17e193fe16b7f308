// The number texts of the memory and cached stores, and their readings.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "number_text.h"

namespace {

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
  EXPECT_TRUE(std::isinf(LeadingNumber("1e999")));
  EXPECT_EQ(LeadingNumber(nullptr), 0.0);
}

TEST(NarrowToFloat, NearestFloatOrInfinity) {
  EXPECT_EQ(NarrowToFloat(3.7), 3.7f);
  EXPECT_EQ(NarrowToFloat(1e39), std::numeric_limits<float>::infinity());
  EXPECT_EQ(NarrowToFloat(-1e39), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(NarrowToFloat(3.4028235e38), std::numeric_limits<float>::max());
  EXPECT_TRUE(std::isnan(NarrowToFloat(std::nan(""))));
}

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
