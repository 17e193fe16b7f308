// The generator behind RANDOM and the random search start: MT19937 in its
// 1998 form (69069 seeding, [0, 1] doubles), seeded from the clock on first use.
#pragma once

#include <array>
#include <cstdint>

// Seconds of the calendar clock, as a 32-bit word.
uint32_t CalendarSeconds();

// The first-use seed from two clock readings. Their product is 0 when both
// are the same multiple of 65536; a zero state would give only zeros, so the
// published form's own default seed stands in.
uint32_t FirstUseSeed(uint32_t firstReading, uint32_t secondReading);
inline constexpr uint32_t kZeroSeedReplacement = 4357;

uint32_t Temper(uint32_t word);
// word / (2^32 - 1): 0.0 for 0, exactly 1.0 for 4294967295.
double WordToUnitInterval(uint32_t word);

class MersenneTwister {
 public:
  static constexpr int32_t kStateWords = 624;
  static constexpr int32_t kMiddle = 397;
  static constexpr int32_t kNeverSeeded = kStateWords + 1;

  using Clock = uint32_t (*)();
  constexpr explicit MersenneTwister(Clock clock = CalendarSeconds) : clock_(clock) {}

  // Fills the state from the seed; the next draw regenerates the block.
  void Seed(uint32_t seed);
  // The next tempered word; seeds from the clock on the first draw ever.
  uint32_t NextWord();
  // The next word as a double in [0, 1].
  double Next() { return WordToUnitInterval(NextWord()); }

  int32_t Index() const { return index_; }
  const std::array<uint32_t, kStateWords>& State() const { return state_; }

 private:
  void Regenerate();

  std::array<uint32_t, kStateWords> state_{};
  int32_t index_ = kNeverSeeded;
  Clock clock_;
};
