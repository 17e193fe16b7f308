// The cost bound of a file: its floor, no wrap for counts a file can hold,
// and a refusal that stays and says what went past the bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <convert/input_cost_budget.h>

namespace {

TEST(InputCostBudget, BoundIsTheFloorOrTheFilesBytesTimesTheFactor) {
  struct Case {
    uint64_t inputBytes;
    uint64_t bound;
  } cases[] = {
      {0, kInputCostFloorBytes},
      {kInputCostFloorBytes / kInputCostPerByte, kInputCostFloorBytes},
      {uint64_t{1} << 20, uint64_t{128} << 20},
      {UINT64_MAX / 2, UINT64_MAX},  // the product would wrap
  };
  for (const Case& c : cases) EXPECT_EQ(InputCostBound(c.inputBytes), c.bound) << c.inputBytes;
}

TEST(InputCostBudget, ChargesUpToTheBoundAndNoFurther) {
  InputCostBudget budget(0);
  EXPECT_TRUE(budget.Charge(kInputCostFloorBytes / 64, 64, "records"));
  EXPECT_EQ(budget.Left(), 0u);
  EXPECT_TRUE(budget.Charge(5, 0, "nothing")) << "what costs nothing fits any budget";
  EXPECT_FALSE(budget.Charge(1, 1, "one byte more"));
  EXPECT_TRUE(budget.Refused());
}

TEST(InputCostBudget, CountsWhoseProductWrapsAreRefusedAndTheRefusalStays) {
  InputCostBudget budget(1000);
  // 2^33 x 2^31 wraps to 0 in 64 bits.
  EXPECT_FALSE(budget.Charge(uint64_t{1} << 33, uint64_t{1} << 31, "strip vertices"));
  EXPECT_EQ(budget.Left(), budget.Limit()) << "a refused charge takes nothing";
  EXPECT_FALSE(budget.Charge(1, 1, "textures")) << "nothing is charged after a refusal";
  const std::string refusal = budget.Refusal();
  EXPECT_NE(refusal.find("strip vertices"), std::string::npos) << refusal;
  EXPECT_EQ(refusal.find("textures"), std::string::npos) << "the first refusal is the one named: " << refusal;
  EXPECT_NE(refusal.find(std::to_string(budget.Limit())), std::string::npos) << refusal;
  EXPECT_TRUE(InputCostBudget(1000).Refusal().empty());
}

// A file large enough for its bound to pass the ceiling: what it may take is
// the ceiling less its own bytes, held whole.
TEST(InputCostBudget, MemoryStopsAtTheConversionCeilingWhateverTheFilesSize) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  struct Case {
    const char* what;
    uint64_t inputBytes;
    uint64_t charged;
    bool fits;
  } cases[] = {
      {"a small file within its bound", kMiB / 2, 60 * kMiB, true},
      {"a small file past its bound", kMiB / 2, 65 * kMiB, false},
      {"an 8 MiB file up to the ceiling", 8 * kMiB, kConversionMemoryCeiling - 8 * kMiB, true},
      {"an 8 MiB file one byte past the ceiling", 8 * kMiB, kConversionMemoryCeiling - 8 * kMiB + 1, false},
      {"a file larger than the ceiling itself", kConversionMemoryCeiling + 1, 0, false},
  };
  for (const Case& c : cases) {
    InputCostBudget budget(c.inputBytes);
    const bool charged = budget.Charge(c.charged, 1, "meshes") && !budget.Refused();
    EXPECT_EQ(charged, c.fits) << c.what;
    if (!c.fits) {
      EXPECT_FALSE(budget.Charge(1, 1, "more")) << c.what << ": the refusal stays";
    }
  }
}

TEST(InputCostBudget, TheFilesOfOneConversionShareItsCeilings) {
  constexpr uint64_t kFile = uint64_t{3} << 20;  // a bound of 384 MiB each
  ConversionCeilings conversion;
  InputCostBudget lower(kFile, conversion);
  InputCostBudget upper(kFile, conversion);
  ASSERT_TRUE(lower.Charge(300, uint64_t{1} << 20, "lower meshes"));
  EXPECT_EQ(conversion.memoryLeft, kConversionMemoryCeiling - 2 * kFile - (uint64_t{300} << 20));
  // Within upper's own bound, past what the conversion has left.
  EXPECT_FALSE(upper.Charge(300, uint64_t{1} << 20, "upper meshes"));
  EXPECT_EQ(upper.Left(), upper.Limit()) << "a refused charge takes nothing";
  EXPECT_NE(upper.Refusal().find("upper meshes"), std::string::npos) << upper.Refusal();
  EXPECT_NE(upper.Refusal().find("512 MiB of memory"), std::string::npos) << upper.Refusal();
  EXPECT_FALSE(lower.Refused()) << "the budget that fitted stays as it was";
}

TEST(InputCostBudget, EveryFileWrittenCountsWholeDiskBlocksAndAtLeastOne) {
  struct Case {
    uint64_t fileBytes;
    uint64_t charged;
  } cases[] = {
      {0, kDiskBlockBytes},
      {1, kDiskBlockBytes},
      {kDiskBlockBytes, kDiskBlockBytes},
      {kDiskBlockBytes + 1, 2 * kDiskBlockBytes},
      {UINT64_MAX, 0},  // refused: no wrap when rounded up
  };
  for (const Case& c : cases) {
    ConversionCeilings conversion;
    InputCostBudget budget(0, conversion);
    const bool fits = budget.ChargeWrite(c.fileBytes, "texture files");
    EXPECT_EQ(fits, c.charged != 0) << c.fileBytes;
    EXPECT_EQ(budget.Limit() - budget.Left(), c.charged) << c.fileBytes;
    EXPECT_EQ(kConversionWriteCeiling - conversion.writtenLeft, c.charged) << c.fileBytes;
    EXPECT_EQ(conversion.memoryLeft, kConversionMemoryCeiling) << "a file written is no memory";
  }
}

TEST(InputCostBudget, WritesStopAtTheConversionCeilingWhateverTheFilesSize) {
  // A file whose bound, 512 MiB, passes the write ceiling: files of one
  // byte fill it one block each.
  InputCostBudget budget(uint64_t{4} << 20);
  const uint64_t files = kConversionWriteCeiling / kDiskBlockBytes;
  uint64_t written = 0;
  while (written < files && budget.ChargeWrite(1, "texture files")) ++written;
  EXPECT_EQ(written, files);
  EXPECT_FALSE(budget.ChargeWrite(0, "texture files")) << "one file more, even an empty one";
  const std::string refusal = budget.Refusal();
  EXPECT_NE(refusal.find("texture files"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("256 MiB"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("4096-byte block"), std::string::npos) << refusal;
  EXPECT_FALSE(budget.Charge(1, 1, "x")) << "the refusal stays for memory too";
}

}  // namespace
