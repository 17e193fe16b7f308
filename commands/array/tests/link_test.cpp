// LINK ARRAY TO POINTER hands the variable's old block to the runtime's
// UnDimDD; UNLINK ARRAY POINTER only lets go of it.
#include <gtest/gtest.h>

#include <platform_testing.h>
#include <runtime/array_blocks.h>
#include <runtime/core_library.h>
#include <runtime/runtime_strings.h>

#include "halvenor_test_support.h"

namespace halvenor_test {
namespace {

// Export name that ProcLookupCount counts lookups of.
constexpr char kUnDimDD[] = "?UnDimDD@@YAKK@Z";

// Runs LINK with the variable word and the new pointer word and returns the result word, or 0 if
// the entry is missing.
uint32_t Link(uint32_t array, uint32_t pointer) {
  const runtime::CommandEntry* entry = Halvenor().Find("LINK ARRAY TO POINTER", "HD");
  EXPECT_NE(entry, nullptr);
  if (!entry) return 0;
  return Halvenor().Call(*entry, {runtime::Argument::Array(array), runtime::Argument::Word(pointer)}).word;
}

// Runs UNLINK on the variable word alone and returns the result word, or 0 if the entry is
// missing.
uint32_t Unlink(uint32_t array) {
  const runtime::CommandEntry* entry = Halvenor().Find("UNLINK ARRAY POINTER", "H");
  EXPECT_NE(entry, nullptr);
  if (!entry) return 0;
  return Halvenor().Call(*entry, {runtime::Argument::Array(array)}).word;
}

// Counts taken after loading show "Core" tried once, then "OrvekCore" tried once and loaded, and
// "OrvekCoreDebug" never tried.
TEST(HalvenorCoreLibrary, IsFoundAtItsSecondAttemptAsOrvekCore) {
  Halvenor();
  EXPECT_EQ(platform::LoadAttemptCount("Core"), 1u);
  EXPECT_EQ(platform::LoadAttemptCount("OrvekCore"), 1u);
  EXPECT_EQ(platform::LoadAttemptCount("OrvekCoreDebug"), 0u);
  EXPECT_GE(platform::ModuleLoadCount("OrvekCore.dll"), 1u);
}

// The old block's item 0 holds a string, so its release shows in the string free count. The
// request list and the counters are cleared after both arrays exist, so only the link's effects
// are counted.
TEST(LinkArrayToPointer, ReleasesTheOldBlockOnceAndReturnsThePointer) {
  ArrayScope arrays;
  uint32_t old = runtime::CreateArray(2, 2);
  ASSERT_TRUE(runtime::SetArrayString(old, 0, "held"));
  uint32_t other = arrays.Keep(MakeInts({7, 8}));
  runtime::UnDimRequests().clear();
  runtime::ResetStringCounters();

  // LINK returns the new pointer and hands the old block to UnDimDD exactly once.
  EXPECT_EQ(Link(old, other), other);
  EXPECT_EQ(runtime::UnDimRequests(), std::vector<uint32_t>{old});
  EXPECT_FALSE(runtime::IsArrayBlock(old));         // the stand-in released it
  EXPECT_EQ(runtime::StringStats().frees, 1u);      // with its string item
  EXPECT_TRUE(runtime::IsArrayBlock(other));
  EXPECT_EQ(Items(other), "7, 8");
}

// A zero variable, the same block as the pointer and small non-block numbers are never handed to
// UnDimDD. In each case the pointer is still returned and the block stays intact.
TEST(LinkArrayToPointer, ReleasesNothingForAnEmptyVariableOrItsOwnBlock) {
  ArrayScope arrays;
  uint32_t block = arrays.Keep(MakeInts({1, 2, 3}));
  runtime::UnDimRequests().clear();
  EXPECT_EQ(Link(0, block), block);
  EXPECT_EQ(Link(block, block), block);
  // Small numbers are no block either: nothing to hand back to the runtime.
  for (uint32_t word : {16u, 4096u, 65548u}) EXPECT_EQ(Link(word, block), block) << word;
  EXPECT_TRUE(runtime::UnDimRequests().empty());
  EXPECT_TRUE(runtime::IsArrayBlock(block));
  EXPECT_EQ(Items(block), "1, 2, 3");
}

TEST(LinkArrayToPointer, BindsUnDimDDOnceOverManyCalls) {
  ArrayScope arrays;
  uint32_t target = arrays.Keep(MakeInts({1}));
  // These blocks are not kept, because each link hands its block to UnDimDD.
  for (int i = 0; i < 4; ++i) Link(runtime::CreateArray(0, 1), target);
  Link(0, target);
  Link(target, target);
  // Counted since the process started: one lookup for the library's life.
  EXPECT_EQ(platform::ProcLookupCount(kUnDimDD), 1u);
}

// UNLINK returns 0 whether or not the variable holds a block, and it never hands the block to
// UnDimDD.
TEST(UnlinkArrayPointer, ReturnsZeroAndReleasesNothing) {
  ArrayScope arrays;
  uint32_t block = arrays.Keep(MakeInts({4, 5}));
  runtime::UnDimRequests().clear();
  EXPECT_EQ(Unlink(block), 0u);
  EXPECT_EQ(Unlink(0), 0u);
  EXPECT_TRUE(runtime::UnDimRequests().empty());
  EXPECT_TRUE(runtime::IsArrayBlock(block));
  EXPECT_EQ(Items(block), "4, 5");
}

}  // namespace
}  // namespace halvenor_test
