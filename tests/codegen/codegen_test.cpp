// The arithmetic the libraries are compiled to: every float and double step
// rounded to its type (SSE2 on 32-bit x86), whatever the x87 unit's precision.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <host/x87_precision.h>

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

unsigned X87Control() {
  unsigned short control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return control;
}

void SetX87Control(unsigned short control) { __asm__ volatile("fldcw %0" : : "m"(control)); }

// From 24 bits, the precision a device leaves, and from 64: double precision
// while the guard lives, nothing else of the control word touched, and the
// word as it was after it, also when an exception leaves its scope.
TEST(Codegen, TheDoublePrecisionGuardSetsAndRestoresTheControlWord) {
  const unsigned original = X87Control();
  for (unsigned precision : {0u, 3u}) {
    const unsigned short before = static_cast<unsigned short>((original & ~0x0300u) | precision << 8 | 0x0c00u);
    SetX87Control(before);
    {
      X87DoublePrecision guard;
      EXPECT_EQ(X87Control(), (before & ~0x0300u) | 0x0200u);
    }
    EXPECT_EQ(X87Control(), before);
    try {
      X87DoublePrecision guard;
      throw 1;
    } catch (int) {
    }
    EXPECT_EQ(X87Control(), before);
  }
  SetX87Control(static_cast<unsigned short>(original));
}
#endif

}  // namespace
