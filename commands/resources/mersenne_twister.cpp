/*
 * Seed fills the 624-word state by repeated multiplication. NextWord regenerates the whole block
 * each time the index passes its end, then tempers one word per draw. A generator still at
 * kNeverSeeded first seeds itself from two clock readings.
 */
#include "mersenne_twister.h"

#include <ctime>

namespace {
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;
constexpr uint32_t kTemperingMaskB = 0x9d2c5680u;
constexpr uint32_t kTemperingMaskC = 0xefc60000u;
// The double nearest to 1 / (2^32 - 1), so the top word maps to 1.0.
constexpr double kUnitScale = 2.3283064370807974e-10;

// Takes the top bit of one word and the low 31 bits of the next, shifts the result right once, and
// XORs it with the word kMiddle ahead, adding kMatrixA when the combined word is odd.
uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t far) {
  uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
  return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}
}  // namespace

uint32_t CalendarSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }

uint32_t FirstUseSeed(uint32_t firstReading, uint32_t secondReading) {
  uint32_t seed = firstReading * secondReading;
  return seed != 0 ? seed : kZeroSeedReplacement;
}

uint32_t Temper(uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & kTemperingMaskB;
  y ^= (y << 15) & kTemperingMaskC;
  y ^= y >> 18;
  return y;
}

double WordToUnitInterval(uint32_t word) { return static_cast<double>(word) * kUnitScale; }

void MersenneTwister::Seed(uint32_t seed) {
  state_[0] = seed;
  for (int32_t i = 1; i < kStateWords; ++i) state_[i] = 69069u * state_[i - 1];
  // An index of kStateWords rather than 0 makes the next draw regenerate first, and it clears
  // kNeverSeeded.
  index_ = kStateWords;
}

void MersenneTwister::Regenerate() {
  int32_t k = 0;
  for (; k < kStateWords - kMiddle; ++k) state_[k] = Twist(state_[k], state_[k + 1], state_[k + kMiddle]);
  // Here k + kMiddle passes the end, so it wraps to words already regenerated earlier in this
  // pass.
  for (; k < kStateWords - 1; ++k)
    state_[k] = Twist(state_[k], state_[k + 1], state_[k + kMiddle - kStateWords]);
  state_[kStateWords - 1] = Twist(state_[kStateWords - 1], state_[0], state_[kMiddle - 1]);
}

uint32_t MersenneTwister::NextWord() {
  if (index_ >= kStateWords) {
    if (index_ == kNeverSeeded) {
      uint32_t first = clock_();
      uint32_t second = clock_();
      Seed(FirstUseSeed(first, second));
    }
    Regenerate();
    index_ = 0;
  }
  return Temper(state_[index_++]);
}
