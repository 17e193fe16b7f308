// The arithmetic the libraries are compiled to: every float and double step
// rounded to its type (SSE2 on 32-bit x86), whatever the x87 unit's precision.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

TEST(Codegen, FloatStepsAreRoundedToSinglePrecision) {
  // Summed in an 80-bit register, thirty steps of 0.1 give 3.0000000447.
  volatile float step = 0.1f;
  float t = 0;
  for (int i = 0; i < 30; ++i) t = t + step;
  EXPECT_EQ(std::bit_cast<uint32_t>(t), 0x403ffffdu) << t;
  // A conversion kept in a register stays 16777217.
  volatile int32_t odd = 16777217;
  const float nearest = static_cast<float>(odd);
  EXPECT_TRUE(nearest == 16777216.0f);
}

#if defined(__i386__) || defined(__x86_64__)
// The precision the run asked for (ORVEK_X87_PRECISION=24 with the setter
// preloaded), else the system's 64 bits: a run meant to be at 24 bits that is
// not fails here.
TEST(Codegen, TheX87PrecisionIsTheOneTheRunAsks) {
  const char* asked = std::getenv("ORVEK_X87_PRECISION");
  const unsigned expected = asked && std::string(asked) == "24" ? 0u : 3u;
  unsigned short control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  EXPECT_EQ((control >> 8) & 3u, expected) << "x87 control word 0x" << std::hex << control;
}
#endif

}  // namespace
