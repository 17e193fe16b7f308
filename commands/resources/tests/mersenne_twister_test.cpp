// The generator against an independent MT19937: std::mt19937 handed the state
// that the 69069 seeding fills, through its stream input.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "mersenne_twister.h"

namespace {

// std::mt19937 reads the 624 state words and then the position in the block;
// 624 means "regenerate before the next word", as after the 1998 seeding.
std::mt19937 ReferenceFrom(const MersenneTwister& seeded) {
  std::stringstream text;
  for (uint32_t word : seeded.State()) text << word << ' ';
  // A position of kStateWords makes the reference regenerate before its first word, as the seeded
  // generator does (Index() is kStateWords after Seed).
  text << MersenneTwister::kStateWords;
  std::mt19937 reference;
  text >> reference;
  // If the stream fails to parse, the reference keeps its default seed and every comparison below
  // would be against the wrong sequence.
  EXPECT_FALSE(text.fail());
  return reference;
}

// The tests that use it call Seed before the first draw, so this clock is never read.
uint32_t FixedClock() { return 0; }

// Word i must be the seed × 69069^i, wrapping modulo 2^32 in unsigned arithmetic.
TEST(MersenneTwister, SeedingFillsTheStateWith69069Multiples) {
  MersenneTwister generator(FixedClock);
  generator.Seed(5489);
  uint32_t expected = 5489;
  for (int i = 0; i < MersenneTwister::kStateWords; ++i) {
    ASSERT_EQ(generator.State()[i], expected) << "word " << i;
    expected *= 69069u;
  }
  EXPECT_EQ(generator.Index(), MersenneTwister::kStateWords);
}

class TwoThousandWords : public ::testing::TestWithParam<uint32_t> {};

// Each draw is checked twice. The raw word comes from a copy so that the generator itself advances
// only once per draw, through Next. Next must give that word times the factor that maps 4294967295
// to exactly 1.0.
TEST_P(TwoThousandWords, MatchTheReferenceAcrossRegenerations) {
  MersenneTwister generator(FixedClock);
  generator.Seed(GetParam());
  std::mt19937 reference = ReferenceFrom(generator);
  for (int draw = 1; draw <= 2000; ++draw) {
    uint32_t expected = static_cast<uint32_t>(reference());
    MersenneTwister copy = generator;
    ASSERT_EQ(copy.NextWord(), expected) << "draw " << draw;
    double value = generator.Next();
    ASSERT_EQ(value, static_cast<double>(expected) * 2.3283064370807974e-10) << "draw " << draw;
    ASSERT_GE(value, 0.0);
    ASSERT_LE(value, 1.0);
    // Index counts the words taken from the current block: 624 after the last word of the first
    // block, 1 after the first word of the next.
    if (draw == 624) {
      EXPECT_EQ(generator.Index(), 624) << "the 624th word is the first block's last";
    }
    if (draw == 625) {
      EXPECT_EQ(generator.Index(), 1) << "the 625th word opens a regenerated block";
    }
  }
}

// The last seed is computed in 32-bit unsigned arithmetic, so it wraps, as a first-use seed made
// from two clock readings does.
INSTANTIATE_TEST_SUITE_P(Seeds, TwoThousandWords,
                         ::testing::Values(1u, 4357u, 19650218u, 0xDEADBEEFu, 0xFFFFFFFFu,
                                           1765000000u * 1765000000u));

TEST(MersenneTwister, WordsMapOntoTheClosedUnitInterval) {
  EXPECT_EQ(WordToUnitInterval(0), 0.0);
  EXPECT_EQ(WordToUnitInterval(4294967295u), 1.0);
  EXPECT_EQ(WordToUnitInterval(1), 2.3283064370807974e-10);
  EXPECT_LT(WordToUnitInterval(4294967294u), 1.0);
}

// These are shared by the clock tests below; only the first of them resets the read count.
int g_clockReads = 0;
uint32_t g_clockValue = 0;
uint32_t CountingClock() {
  ++g_clockReads;
  return g_clockValue;
}

// The first NextWord reads the clock twice and seeds with the product of the readings, here
// 1765432109 squared. The 1300 further words cross two regenerations without another read.
TEST(MersenneTwister, FirstDrawSeedsFromTwoClockReadingsAndNoLaterOne) {
  g_clockReads = 0;
  g_clockValue = 1765432109u;
  MersenneTwister generator(CountingClock);
  EXPECT_EQ(generator.Index(), MersenneTwister::kNeverSeeded);
  uint32_t first = generator.NextWord();
  EXPECT_EQ(g_clockReads, 2);
  for (int i = 0; i < 1300; ++i) generator.NextWord();
  EXPECT_EQ(g_clockReads, 2) << "regenerating a block does not seed again";

  MersenneTwister expected(FixedClock);
  expected.Seed(1765432109u * 1765432109u);
  EXPECT_EQ(expected.NextWord(), first);
}

// FirstUseSeed multiplies modulo 2^32. 65536 × 65536 and 131072 × 196608 both wrap to 0, and a
// zero product is replaced by kZeroSeedReplacement. 0x10001 squared is 0x100020001, which wraps to
// 0x20001.
TEST(MersenneTwister, ZeroFirstSeedIsReplaced) {
  EXPECT_EQ(FirstUseSeed(3, 5), 15u);
  EXPECT_EQ(FirstUseSeed(65536, 65536), kZeroSeedReplacement);
  EXPECT_EQ(FirstUseSeed(131072, 3 * 65536), kZeroSeedReplacement);
  EXPECT_EQ(FirstUseSeed(0x10001, 0x10001), 0x20001u) << "the product wraps modulo 2^32";

  // Both readings the same multiple of 65536: the generator still moves.
  g_clockValue = 27 * 65536;
  MersenneTwister generator(CountingClock);
  MersenneTwister expected(FixedClock);
  expected.Seed(kZeroSeedReplacement);
  bool sawNonZero = false;
  for (int i = 0; i < 700; ++i) {
    uint32_t word = generator.NextWord();
    ASSERT_EQ(word, expected.NextWord());
    sawNonZero = sawNonZero || word != 0;
  }
  EXPECT_TRUE(sawNonZero);
}

}  // namespace
