// The numbering rules on the records themselves, against a model that holds
// every given-back identifier one by one, and what a script's ranges cost.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "allocation_counter.h"
#include "entity_references.h"

namespace {

// The rules as they read, the list of identifiers given back held whole.
struct ModelReferences {
  // Each given-back identifier is held one by one, the back being the next one handed out; the
  // runs that FreeReferenceIDs keeps must give the same identifiers in the same order.
  std::vector<int32_t> freeIDs;
  // The same starting values as EntityReferences: counter at 0, identifiers 1..30000, no wrapping.
  int32_t last = 0, base = 1, max = 30000;
  bool wrap = false;

  int32_t Acquire() {
    if (!freeIDs.empty()) {
      int32_t id = freeIDs.back();
      freeIDs.pop_back();
      return id;
    }
    if (last < max) return ++last;
    if (wrap) return last = base;
    return -1;
  }
  void Release(int32_t id) {
    if (base <= id && id <= max) freeIDs.push_back(id);
  }
  // Sizes and sums are taken in 64 bits as in AcquireReferenceBlock. For example, with base 1, max
  // 100, last 95 and size 10, 105 is past 100, so with wrapping 96..100 are released in ascending
  // order, last becomes 10 and the block starts at 1.
  int32_t Block(int32_t size) {
    if (size <= 0 || size >= int64_t{max} - base) return -1;
    if (int64_t{last} + size <= max) {
      last += size;
      return last - size + 1;
    }
    if (!wrap) return -1;
    // This gives back one identifier per step, so its cost grows with the rest of the range; the
    // scripts below turn wrapping on only with maxima under 44.
    for (int64_t id = int64_t{last} + 1; id <= max; ++id) Release(static_cast<int32_t>(id));
    last = base + size - 1;
    return base;
  }
  void Reset() {
    last = base - 1;
    freeIDs.clear();
  }
};

TEST(ReferenceRanges, EveryOperationGivesWhatTheRulesGiveInTheSameOrder) {
  // A fixed seed makes every script the same on each run, so the script/step pair printed by a
  // failing assertion can be replayed.
  std::mt19937 random(101);
  for (int script = 0; script < 300; ++script) {
    EntityReferences refs;
    ModelReferences model;
    for (int step = 0; step < 400; ++step) {
      // The range -3..46 covers empty and negative blocks and releases below the base. After a
      // reset of the parameters it also covers releases above the maximum.
      const int32_t small = static_cast<int32_t>(random() % 50) - 3;
      // Acquires are chosen three times in eight, releases twice and blocks once. Cases 6 and 7
      // reset only a quarter of the times they are chosen, so the lists grow between resets.
      switch (random() % 8) {
        case 0:
        case 1:
        case 2:
          ASSERT_EQ(AcquireReferenceID(refs), model.Acquire()) << script << "/" << step;
          break;
        case 3:
          ASSERT_EQ(AcquireReferenceBlock(refs, small), model.Block(small)) << script << "/" << step;
          break;
        case 4:
        case 5:
          ReleaseReferenceID(refs, small);
          model.Release(small);
          break;
        case 6:
          if (random() % 4 == 0) {
            ResetReferenceIDs(refs);
            model.Reset();
          }
          break;
        default:
          if (random() % 4 == 0) {
            // A base of -1..4 and a maximum of -1..43 reach the clamping of negatives to 0 and
            // bases above the maximum; a wrap flag of 2 checks that only 1 turns wrapping on.
            const int32_t base = static_cast<int32_t>(random() % 6) - 1, max = static_cast<int32_t>(random() % 45) - 1;
            const int32_t wrap = static_cast<int32_t>(random() % 3);
            ResetReferenceInitParam(refs, base, max, wrap);
            model.base = base < 0 ? 0 : base;
            model.max = max < 0 ? 0 : max;
            model.wrap = wrap == 1;
            model.Reset();
          }
      }
    }
    // What is left comes back in the model's order too.
    while (!model.freeIDs.empty()) ASSERT_EQ(AcquireReferenceID(refs), model.Acquire()) << script;
    // With the free list drained, this acquire compares the counters themselves.
    ASSERT_EQ(AcquireReferenceID(refs), model.Acquire()) << script << ": the counter's next";
  }
}

TEST(ReferenceRanges, AWrappingBlockGivesBackItsRangeAtACostThatDoesNotGrowWithIt) {
  for (int32_t max : {100, 1 << 24, INT_MAX}) {
    EntityReferences refs;
    ResetReferenceInitParam(refs, 0, max, 1);
    // For example, with max 100, half is 51 and the first block is 0..50. The second block needs
    // 61, and 50 + 61 is past 100, so 51..100 go back and the block is 0..60.
    const int32_t half = max / 2 + 1;
    ASSERT_EQ(AcquireReferenceBlock(refs, half), 0);
    // Only the second block's allocations are counted. With INT_MAX it gives back about a billion
    // identifiers, and they must still take under 1 KiB as one run.
    allocation_counter::Scope scope;
    ASSERT_EQ(AcquireReferenceBlock(refs, half + 10), 0) << max;
    EXPECT_LT(scope.Bytes(), 1024u) << max;
    // Given back ascending: they come back from the maximum down.
    EXPECT_EQ(AcquireReferenceID(refs), max);
    EXPECT_EQ(AcquireReferenceID(refs), max - 1);
    EXPECT_EQ(AcquireReferenceID(refs), max - 2);
  }
}

TEST(ReferenceRanges, ReleasesHoldOneRunPerStretchTheyGiveBack) {
  EntityReferences refs;
  for (int32_t id = 1; id <= 1000; ++id) ReleaseReferenceID(refs, id);
  EXPECT_EQ(refs.freeReferenceIDs.Runs(), 1u) << "ascending releases continue one run";
  // 7 does not continue the run that ends at 1000, and the second 7 does not continue the run
  // 7..7, so the runs are 1..1000, 7 and 7.
  ReleaseReferenceID(refs, 7);
  ReleaseReferenceID(refs, 7);
  EXPECT_EQ(refs.freeReferenceIDs.Runs(), 3u) << "a repeat is a run of its own";
  EXPECT_EQ(AcquireReferenceID(refs), 7);
  EXPECT_EQ(AcquireReferenceID(refs), 7);
  EXPECT_EQ(AcquireReferenceID(refs), 1000);
  ResetReferenceIDs(refs);
  EXPECT_TRUE(refs.freeReferenceIDs.Empty());
  // Reset puts the counter at base - 1, which is 0, and releases never moved it, so counting
  // starts at 1.
  EXPECT_EQ(AcquireReferenceID(refs), 1);
}

}  // namespace
