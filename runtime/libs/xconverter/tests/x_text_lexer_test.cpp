#include "x_text_lexer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// What the reader took before: strtof over the whole word.
bool StrtofWord(const std::string& word, float* value) {
  char* end = nullptr;
  *value = std::strtof(word.c_str(), &end);
  return !word.empty() && end == word.c_str() + word.size();
}

void ExpectSameAsStrtof(const std::string& word) {
  float expected = 0, got = 0;
  bool expectedOk = StrtofWord(word, &expected);
  bool gotOk = ParseXFloat(word, &got);
  ASSERT_EQ(gotOk, expectedOk) << word;
  if (!gotOk) return;
  uint32_t a, b;
  std::memcpy(&a, &expected, sizeof a);
  std::memcpy(&b, &got, sizeof b);
  EXPECT_EQ(a, b) << word;
}

TEST(XTextLexer, FloatsReadAsStrtofReadsThem) {
  const char* table[] = {
      "0.000000", "-0.000000", "1.000000", "-12.500000", "0.007812", "340282346638528859811704183484516925440.000000",
      "340282356779733661637539395458142568448.000000",  // the float maximum's upper rounding tie
      "340282366920938463463374607431768211456.000000",  // past it: infinity
      "0.000001", "1e-45", "7e-46", "1e-50", "1.17549435e-38", "3.4028235e38", "1e39",
      "16777217.000000", "16777219.000000", "0.1", ".5", "5.", "-.5", "1e5", "1E+5", "1e-5", "+1.5", "0x1p3",
      "inf", "-inf", "nan", "-nan", "infinity", "nan(123)", "1e", "e5", ".", "-", "", "1.0.0", "1-2", "--1", "+-1",
      "12a", "0x", "1e+", "00001.5000",
      // Digit runs past eight bytes, up to and beyond what one pass reads.
      "12345678.12345678", "123456789.123456789", "1234567890123456789.0", "12345678901234567890.0",
      "0.0000000000000000001", "0.00000000000000000001", "9007199254740992.0", "9007199254740993.0",
      "-98765432.1", "1.2345678;", "1.23456789x"};
  for (const char* word : table) ExpectSameAsStrtof(word);

  // Values as the writer prints them, and in other forms, over the whole range.
  std::mt19937 random(12345);
  std::uniform_int_distribution<uint32_t> bits;
  char text[128];
  for (int i = 0; i < 100000; ++i) {
    uint32_t pattern = bits(random);
    float value;
    std::memcpy(&value, &pattern, sizeof value);
    if (!std::isfinite(value)) continue;
    const char* formats[] = {"%f", "%.9g", "%.17e", "%.3f"};
    std::snprintf(text, sizeof text, formats[i % 4], static_cast<double>(value));
    if (std::strlen(text) <= 64) ExpectSameAsStrtof(text);
    if (HasFailure()) return;
  }
}

// Decimals of up to 19 digits next to the point halfway between two floats:
// the nearest double is often that point itself, where rounding it again to
// float would go the wrong way half the time.
TEST(XTextLexer, FloatsNextToHalfwayPointsReadAsStrtofReadsThem) {
  std::mt19937 random(777);
  std::uniform_real_distribution<float> magnitude(-3, 7);
  char text[128];
  for (int i = 0; i < 20000; ++i) {
    float value = std::pow(10.0f, magnitude(random));
    double halfway = (static_cast<double>(value) + static_cast<double>(std::nextafter(value, 1e30f))) / 2;
    int whole = static_cast<int>(std::floor(std::log10(halfway))) + 1;
    for (int decimals = 6; decimals + (whole > 0 ? whole : 0) <= 19; ++decimals) {
      std::snprintf(text, sizeof text, "%s%.*f", i % 2 ? "-" : "", decimals, halfway);
      ExpectSameAsStrtof(text);
    }
    if (HasFailure()) return;
  }
}

// Reading a number straight from the text takes the word the lexer would
// take and reads it as the word readers do, or takes nothing.
TEST(XTextLexer, PlainNumbersTakeTheirWholeWordOrNothing) {
  const char* table[] = {"1.500000;", "  -12.000000,", "7", "7 ", "\n\t42}", "-0.000000;", "1.5x;", "1.5.5;",
                         "12345678901234567890;", "123456789012345678;", "-;", ";", "", "  ", "+1;", "1e5;",
                         "0x10;", "5.;", ".5;", "00001.5000\"", "3.4028235e38;", "99999999999999999999.0;"};
  for (const char* text : table) {
    SCOPED_TRACE(text);
    const size_t length = std::strlen(text);
    XTextLexer word(text, length);
    XToken token = word.Next();
    float wordFloat = 0;
    int64_t wordInteger = 0;
    const bool isFloat = token.kind == XTokenKind::kWord && ParseXFloat(token.text, &wordFloat);
    const bool isInteger = token.kind == XTokenKind::kWord && ParseXInteger(token.text, &wordInteger);

    XTextLexer plain(text, length);
    float plainFloat = 0;
    if (plain.NextPlainFloat(&plainFloat)) {
      ASSERT_TRUE(isFloat);
      EXPECT_EQ(std::memcmp(&plainFloat, &wordFloat, sizeof plainFloat), 0);
      EXPECT_EQ(plain.Position(), word.Position());
    } else {
      EXPECT_EQ(plain.Next().kind, token.kind);  // nothing but spaces taken
      EXPECT_EQ(plain.Position(), word.Position());
    }
    XTextLexer integer(text, length);
    int64_t plainInteger = 0;
    if (integer.NextPlainInteger(&plainInteger)) {
      ASSERT_TRUE(isInteger);
      EXPECT_EQ(plainInteger, wordInteger);
      EXPECT_EQ(integer.Position(), word.Position());
    } else {
      EXPECT_EQ(integer.Next().kind, token.kind);
      EXPECT_EQ(integer.Position(), word.Position());
    }
  }
}

TEST(XTextLexer, IntegersReadAsStrtollReadsThem) {
  const char* table[] = {"0", "-0", "7", "-12", "+5", "0012", "9223372036854775807", "-9223372036854775808",
                         "9223372036854775808", "-9223372036854775809", "+", "-", "+-5", "--5", "5-", "1.0",
                         "0x10", "", "123456789012345678901"};
  for (const char* word : table) {
    char* end = nullptr;
    errno = 0;
    long long expected = std::strtoll(word, &end, 10);
    bool expectedOk = *word != '\0' && std::strlen(word) <= 20 && errno == 0 && *end == '\0';
    int64_t got = 0;
    ASSERT_EQ(ParseXInteger(word, &got), expectedOk) << word;
    if (expectedOk) {
      EXPECT_EQ(got, expected) << word;
    }
  }
}

}  // namespace
