#include "x_float_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Written(float value) {
  char text[kFloatTextBytes];
  return std::string(text, WriteFloatText(value, text));
}

std::string Printed(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return text;
}

float FromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Every exponent, both signs, subnormals, infinities and NaNs: a stride
// through all bit patterns, prime so that the low mantissa bits vary too.
TEST(WriteFloatText, MatchesPrintfAcrossAllExponents) {
  size_t compared = 0;
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 7919) {
    const float value = FromBits(static_cast<uint32_t>(bits));
    ASSERT_EQ(Written(value), Printed(value)) << "bits " << std::hex << bits;
    ++compared;
  }
  EXPECT_GT(compared, 500000u);
}

// Odd multiples of 2^-7 to 2^-30 and their neighbours: at 2^-7 the seventh
// decimal is a 5 after which nothing follows (ties, rounded to even), below
// it the digits beyond the sixth decide the rounding.
TEST(WriteFloatText, MatchesPrintfAtAndBesideTies) {
  for (int shift = 7; shift <= 30; ++shift) {
    for (uint32_t k = 1; k < 4096; k += 2) {
      const float tie = static_cast<float>(k) / static_cast<float>(uint32_t{1} << shift);
      uint32_t bits;
      std::memcpy(&bits, &tie, sizeof bits);
      for (uint32_t near : {bits - 1, bits, bits + 1, bits | 0x80000000u}) {
        const float value = FromBits(near);
        ASSERT_EQ(Written(value), Printed(value)) << "bits " << std::hex << near;
      }
    }
  }
}

// Around the largest whole numbers formatted without the general path.
TEST(WriteFloatText, MatchesPrintfForLargeWholeNumbers) {
  for (uint32_t exponent = 140; exponent <= 254; ++exponent) {
    for (uint32_t fraction : {0u, 1u, 0x400000u, 0x7FFFFFu}) {
      for (uint32_t sign : {0u, 0x80000000u}) {
        const float value = FromBits(sign | (exponent << 23) | fraction);
        ASSERT_EQ(Written(value), Printed(value)) << value;
      }
    }
  }
}

// Every digit count, both signs and the ends of the range; a stride through
// the rest.
TEST(WriteIntegerText, MatchesPrintf) {
  auto check = [](int32_t value) {
    char text[kIntegerTextBytes];
    char printed[16];
    std::snprintf(printed, sizeof printed, "%i", value);
    ASSERT_EQ(std::string(text, WriteIntegerText(value, text)), printed);
  };
  for (int64_t power = 1; power <= INT32_MAX; power *= 10) {
    for (int64_t near : {power - 1, power, power + 1}) {
      check(static_cast<int32_t>(near));
      check(static_cast<int32_t>(-near));
    }
  }
  for (int32_t value : {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1}) check(value);
  for (int64_t value = INT32_MIN; value <= INT32_MAX; value += 104729) check(static_cast<int32_t>(value));
}

}  // namespace
