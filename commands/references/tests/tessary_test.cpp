// Tessary through the runtime stand-in: its table, its exports, and the
// numbering rules as a BASIC program sees them.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <platform_resources.h>
#include <runtime/plugin.h>

#include "../../xml/tests/processor_seconds.h"  // the processor-time measure of the load bounds
#include <colliding_names.h>

namespace {

using runtime::Argument;

// Entries are numbered from 1 in the order listed. ADD REFERENCE and RESET REFERENCE each appear
// twice and differ only in their argument letters.
TEST(TessaryTable, HoldsTheFiveEntriesUnderLanguage1033) {
  std::vector<platform::ResourceString> strings;
  std::string error;
  ASSERT_TRUE(platform::ReadStringTableFile("Tessary.dll", &strings, &error)) << error;
  const std::vector<std::string> expected = {
      "ADD REFERENCE[%LS%AddReference%entity",
      "ADD REFERENCE[%LSD%AddReferenceBlock%entity, size",
      "RELEASE REFERENCE%SL%ReleaseReference%entity, referenceID",
      "RESET REFERENCE%S%ResetReference%entity",
      "RESET REFERENCE%SDDD%ResetReferenceInitParam%entity, baseReferenceID, maxReferenceID, canReferenceIDReset",
  };
  // The count is checked with ASSERT first, so the loop below never reads past the end of strings.
  ASSERT_EQ(strings.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(strings[i].id, i + 1);
    EXPECT_EQ(strings[i].language, 1033u);
    EXPECT_EQ(strings[i].text, expected[i]);
  }
}

// Each test loads its own copy of the library: the registry starts empty.
class Tessary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(plugin.Load("Tessary.dll", &error)) << error;
  }
  int32_t Add(const char* entity) {
    // Find picks an overload by its argument letters: "S" is the single identifier, and "SD" in
    // AddBlock is the block.
    return plugin.Call(*plugin.Find("ADD REFERENCE", "S"), {Argument::Text(entity)}).integer;
  }
  int32_t AddBlock(const char* entity, uint32_t size) {
    return plugin.Call(*plugin.Find("ADD REFERENCE", "SD"), {Argument::Text(entity), Argument::Word(size)}).integer;
  }
  void Release(const char* entity, int32_t id) {
    plugin.Call(*plugin.Find("RELEASE REFERENCE", "SL"), {Argument::Text(entity), Argument::Int(id)});
  }
  void Reset(const char* entity) { plugin.Call(*plugin.Find("RESET REFERENCE", "S"), {Argument::Text(entity)}); }
  void Reset(const char* entity, int32_t base, int32_t max, uint32_t wrap) {
    // Base and maximum travel as unsigned words. A negative base such as -5 reaches the export as
    // a large unsigned value, is cast back to int32_t there, and is then clamped to 0.
    plugin.Call(*plugin.Find("RESET REFERENCE", "SDDD"),
                {Argument::Text(entity), Argument::Word(static_cast<uint32_t>(base)),
                 Argument::Word(static_cast<uint32_t>(max)), Argument::Word(wrap)});
  }
  std::vector<int32_t> AddMany(const char* entity, int n) {
    std::vector<int32_t> ids;
    for (int i = 0; i < n; ++i) ids.push_back(Add(entity));
    return ids;
  }
  runtime::Plugin plugin;
};

TEST_F(Tessary, NewEntityCountsFromOneAndNamesAreCaseSensitive) {
  // The registry compares names byte by byte, so "Enemy" and "enemy" are two records and each
  // counts from 1.
  EXPECT_EQ(AddMany("Enemy", 3), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Add("enemy"), 1);
  EXPECT_EQ(Add(""), 1) << "the empty name is an entity of its own";
}

TEST_F(Tessary, DefaultCounterRunsOutAfter30000) {
  // ASSERT stops at the first wrong identifier instead of reporting up to 30000 failures.
  for (int i = 1; i <= 30000; ++i) ASSERT_EQ(Add("e"), i);
  EXPECT_EQ(Add("e"), -1);
  EXPECT_EQ(Add("e"), -1);
}

TEST_F(Tessary, WrappingCounterStartsAgainAtItsBase) {
  Reset("w", 0, 5, 1);
  // After 5 the counter is set back to base 0, and then it counts up from there again, so 1
  // follows.
  EXPECT_EQ(AddMany("w", 8), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 0, 1}));
}

TEST_F(Tessary, ReleasedIdentifiersComeBackLastInFirstOut) {
  AddMany("e", 10);
  Release("e", 5);
  Release("e", 7);
  // 1..10 are handed out, then 5 and 7 are released. 7 comes back first and 5 next, and only then
  // does the counter give 11.
  EXPECT_EQ(AddMany("e", 3), (std::vector<int32_t>{7, 5, 11}));
  Release("e", 7);
  Release("e", 7);
  EXPECT_EQ(AddMany("e", 3), (std::vector<int32_t>{7, 7, 12})) << "no check for duplicates";
  Release("e", 0);
  Release("e", 30001);
  // 0 is below base 1 and 30001 is above max 30000, so neither is listed and the counter gives 13.
  EXPECT_EQ(Add("e"), 13) << "outside base..max: ignored";
}

TEST_F(Tessary, ReleaseOnAnUnusedEntityMakesItsRecord) {
  Release("fresh", 42);
  // Lookup makes the record on the release. 42 lies within 1..30000, so it is kept and handed out
  // before the counter's 1.
  EXPECT_EQ(AddMany("fresh", 2), (std::vector<int32_t>{42, 1}));
}

TEST_F(Tessary, BlocksComeFromTheCounter) {
  EXPECT_EQ(AddBlock("a", 10), 1);
  EXPECT_EQ(Add("a"), 11);
  // 29998 is accepted because a size must be below max - base, which is 29999.
  EXPECT_EQ(AddBlock("b", 29998), 1);
  EXPECT_EQ(AddBlock("c", 29999), -1) << "the largest block is max - base - 1";
  Release("d", 3);
  // The block comes from the counter alone (1..4), so the given-back 3 stays listed for the next
  // Add.
  EXPECT_EQ(AddBlock("d", 4), 1) << "the free list is not consulted";
  EXPECT_EQ(Add("d"), 3) << "nor emptied";
}

TEST_F(Tessary, WrappingBlockGivesBackTheRestOfTheRange) {
  // After 95 are handed out, 96..100 are left. 95 + 10 is past 100, so those five go back as one
  // run and the block takes 1..10; the run pops from its top, and then the counter gives 11.
  Reset("w", 1, 100, 1);
  AddMany("w", 95);
  EXPECT_EQ(AddBlock("w", 10), 1);
  EXPECT_EQ(AddMany("w", 6), (std::vector<int32_t>{100, 99, 98, 97, 96, 11}));

  Reset("n", 1, 100, 0);
  AddMany("n", 95);
  // Without wrapping the block is refused before anything is changed, so the counter still stands
  // at 95.
  EXPECT_EQ(AddBlock("n", 10), -1);
  EXPECT_EQ(Add("n"), 96) << "nothing changed";
}

TEST_F(Tessary, ResetParametersAreClampedAndOnlyOneTurnsWrappingOn) {
  Reset("w", 0, 1, 2);
  // With base 0 and max 1 the counter gives 0 and 1. A flag of 2 leaves wrapping off, so the next
  // is -1.
  EXPECT_EQ(AddMany("w", 3), (std::vector<int32_t>{0, 1, -1})) << "2 is not 1: no wrapping";
  Reset("neg", -5, 2, 1);
  // The base -5 is clamped to 0. After 2, wrapping sets the counter back to 0.
  EXPECT_EQ(AddMany("neg", 4), (std::vector<int32_t>{0, 1, 2, 0})) << "a negative base becomes 0";
  Reset("nomax", 1, -3, 0);
  // A maximum clamped to 0 is below base 1. The counter starts at 0, and 0 < 0 fails, so without
  // wrapping it gives -1.
  EXPECT_EQ(Add("nomax"), -1) << "a negative maximum becomes 0";
}

TEST_F(Tessary, BaseAboveTheMaximumIsAccepted) {
  Reset("off", 10, 5, 0);
  // The counter starts at 9, which is not below 5, so without wrapping every call gives -1.
  EXPECT_EQ(AddMany("off", 2), (std::vector<int32_t>{-1, -1}));
  Reset("on", 10, 5, 1);
  // With wrapping each call sets last to the base 10, and 10 is never below 5, so 10 repeats.
  EXPECT_EQ(AddMany("on", 3), (std::vector<int32_t>{10, 10, 10}));
}

TEST_F(Tessary, PlainResetForgetsGivenBackIdentifiers) {
  AddMany("e", 4);
  Release("e", 2);
  Reset("e");
  EXPECT_EQ(AddMany("e", 2), (std::vector<int32_t>{1, 2}));
}

// Choices where the numbering rules leave the outcome open.
TEST_F(Tessary, EmptyNegativeAndOverflowingBlocksAreRefused) {
  AddMany("e", 3);
  EXPECT_EQ(AddBlock("e", 0), -1);
  // Each size is cast to int32_t, and the result is refused by the size <= 0 check.
  EXPECT_EQ(AddBlock("e", 0xFFFFFFFFu), -1) << "reads as -1";
  EXPECT_EQ(AddBlock("e", 0x80000000u), -1) << "reads as INT_MIN";
  EXPECT_EQ(Add("e"), 4) << "a refused block changes nothing";

  Reset("big", 0, INT_MAX, 0);
  // Starting from last -1, the block ends at 0x7FFFFFEF, which is within INT_MAX, so the block
  // starts at 0.
  EXPECT_EQ(AddBlock("big", 0x7FFFFFF0u), 0);
  // 0x7FFFFFEF + 100 is past INT_MAX in the 64-bit sum, and wrapping is off.
  EXPECT_EQ(AddBlock("big", 100), -1) << "last + size past INT_MAX does not wrap around";
  // 0x7FFFFFEF + 0x10 is exactly INT_MAX, so the block ends at INT_MAX and starts at last + 1.
  EXPECT_EQ(AddBlock("big", 0x10), 0x7FFFFFF0) << "up to INT_MAX itself still fits";
  // The counter now stands at INT_MAX and wrapping is off, so nothing is left to give.
  EXPECT_EQ(Add("big"), -1);
}

TEST_F(Tessary, AWrappingBlockOverTheWholeRangeGivesBackTheRestAtOnce) {
  Reset("e", 0, INT_MAX, 1);
  // The first block takes 0..2^30 - 1. The second block's end, 2^31 + 9, is past INT_MAX, so
  // 2^30..INT_MAX go back as one run and the block starts at 0 again.
  EXPECT_EQ(AddBlock("e", 1073741824u), 0);
  EXPECT_EQ(AddBlock("e", 1073741834u), 0);
  EXPECT_EQ(AddMany("e", 3), (std::vector<int32_t>{INT_MAX, INT_MAX - 1, INT_MAX - 2}));
  Reset("e");
  // Reset drops the given-back run and puts the counter at base - 1, which is -1, so 0 comes next.
  EXPECT_EQ(Add("e"), 0);
}

// Names a hashed registry would put in one bucket cost what ordinary names
// of their length cost: a lookup is a walk of a balanced tree.
TEST_F(Tessary, NamesSharingOneStringHashCostWhatOrdinaryNamesCost) {
  const std::vector<std::string> colliding = colliding_names::CollidingNames(14);
  const size_t hash = std::hash<std::string>()(colliding.front());
  // This checks that the names really share one hash, so a pass cannot come from names that never
  // collided.
  for (const std::string& name : colliding) ASSERT_EQ(std::hash<std::string>()(name), hash) << "the generator's promise";
  const std::vector<std::string> ordinary = colliding_names::OrdinaryNames(colliding.size(), colliding.front().size());
  auto secondsToAddTo = [&](const std::vector<std::string>& names) {
    std::clock_t start = std::clock();
    // Every name is new, so each Add makes a record and gives 1.
    for (const std::string& name : names) EXPECT_EQ(Add(name.c_str()), 1);
    return ProcessorSecondsSince(start);
  };
  const double ordinarySeconds = secondsToAddTo(ordinary);
  const double collidingSeconds = secondsToAddTo(colliding);
  // The colliding names may take up to four times the ordinary names' processor time plus half a
  // second.
  EXPECT_LT(collidingSeconds, 4 * ordinarySeconds + 0.5)
      << "ordinary names " << ordinarySeconds << " s, colliding names " << collidingSeconds << " s";
}

TEST_F(Tessary, NullEntityIsTheEmptyName) {
  // Lookup maps a null entity to "", so both calls share one record and give 1 and then 2.
  EXPECT_EQ(Add(nullptr), 1);
  EXPECT_EQ(Add(""), 2);
}

}  // namespace
