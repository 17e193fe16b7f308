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
      "12a", "0x", "1e+", "00001.5000"};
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
