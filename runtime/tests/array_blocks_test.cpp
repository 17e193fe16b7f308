// The stand-in's array blocks: layout in low memory, string items from the
// tracked allocator, release through UnDimDD, and the item literals of DIM.
#include <cstring>

#include <gtest/gtest.h>

#include <host/word_pointer.h>
#include <runtime/array_blocks.h>
#include <runtime/core_library.h>
#include <runtime/runtime_strings.h>
#include <windows.h>

namespace {

// Reads one 32-bit word of the 16-byte header that lies just below the array's address: count at
// 0, item size at 4, element code at 8, and a word expected to be zero at 12. memcpy avoids
// assuming the address is aligned for a direct load.
uint32_t HeaderWord(uint32_t array, uint32_t offset) {
  uint32_t word;
  std::memcpy(&word, WordToPointer<unsigned char>(array - 16 + offset), sizeof word);
  return word;
}

TEST(ArrayBlocks, HeaderWordsStandInFrontOfTheTableOfItemAddresses) {
  // Item byte sizes indexed by element code 0 to 9; code 10 is past the table and CreateArray must
  // return 0 for it.
  const uint32_t itemSizes[] = {4, 4, 4, 1, 1, 2, 4, 8, 8, 4};
  for (uint32_t code = 0; code < 10; ++code) {
    uint32_t array = runtime::CreateArray(code, 3);
    ASSERT_NE(array, 0u) << code;
    EXPECT_EQ(array % 4, 0u);
    EXPECT_EQ(HeaderWord(array, 0), 3u);
    EXPECT_EQ(HeaderWord(array, 4), itemSizes[code]);
    EXPECT_EQ(HeaderWord(array, 8), code);
    EXPECT_EQ(HeaderWord(array, 12), 0u);
    // The array's own address points at the table of item addresses, one word per item, which must
    // match ArrayEntry.
    const uint32_t* table = WordToPointer<uint32_t>(array);
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(table[i], runtime::ArrayEntry(array, i));
      EXPECT_NE(table[i], 0u);
      const unsigned char* item = WordToPointer<unsigned char>(table[i]);
      for (uint32_t b = 0; b < itemSizes[code]; ++b) EXPECT_EQ(item[b], 0) << "items start zeroed";
      if (i > 0) {
        EXPECT_GE(table[i] - table[i - 1], itemSizes[code]) << "items must not overlap";
      }
    }
    EXPECT_TRUE(runtime::ReleaseArray(array));
  }
  EXPECT_EQ(runtime::CreateArray(10, 3), 0u);
}

// Strings are set only in items 0 and 2, so exactly two frees are expected.
TEST(ArrayBlocks, ReleaseFreesEveryStringItemOnceWhateverTheTableOrder) {
  uint32_t array = runtime::CreateArray(runtime::kStringElement, 3);
  ASSERT_TRUE(runtime::SetArrayString(array, 0, "x"));
  ASSERT_TRUE(runtime::SetArrayString(array, 2, "y"));
  // Swapping the first two table entries means release cannot find the string items by their table
  // position; it must still free each one exactly once.
  std::swap(WordToPointer<uint32_t>(array)[0], WordToPointer<uint32_t>(array)[1]);
  // The counters are reset so that the frees counted come from ReleaseArray alone.
  runtime::ResetStringCounters();
  size_t arrays = runtime::LiveArrayCount();
  EXPECT_TRUE(runtime::ReleaseArray(array));
  EXPECT_EQ(runtime::StringStats().frees, 2u);
  EXPECT_EQ(runtime::LiveArrayCount(), arrays - 1);
  EXPECT_FALSE(runtime::IsArrayBlock(array));
  EXPECT_FALSE(runtime::ReleaseArray(array));  // released once only
  EXPECT_FALSE(runtime::ReleaseArray(0));
  EXPECT_EQ(runtime::StringStats().doubleFrees, 0u);
}

TEST(ArrayBlocks, SettingAStringItemFreesTheOldString) {
  uint32_t array = runtime::CreateArray(runtime::kStringElement, 1);
  ASSERT_TRUE(runtime::SetArrayString(array, 0, "old"));
  uint32_t old;
  // The string item holds a 32-bit word address of its string. That address is kept so its free
  // count can be checked after the item is overwritten with null.
  std::memcpy(&old, runtime::ArrayItem(array, 0), sizeof old);
  ASSERT_TRUE(runtime::SetArrayString(array, 0, nullptr));
  EXPECT_EQ(runtime::TimesFreed(WordToPointer(old)), 1u);
  EXPECT_EQ(runtime::FormatArrayItem(array, 0), "NULL");
  // Index 1 is past the end of this one-item array, so the set must be refused.
  EXPECT_FALSE(runtime::SetArrayString(array, 1, "past the end"));
  runtime::ReleaseArray(array);
}

TEST(ArrayBlocks, UnDimDDOfTheCoreLibraryReleasesTheBlock) {
  // UnDimDD is looked up by its decorated name as a function that takes and returns a 32-bit word.
  HMODULE core = LoadLibraryA("OrvekCore.dll");
  ASSERT_NE(core, nullptr);
  auto unDim = reinterpret_cast<uint32_t (*)(uint32_t)>(GetProcAddress(core, "?UnDimDD@@YAKK@Z"));
  ASSERT_NE(unDim, nullptr);
  uint32_t array = runtime::CreateArray(runtime::kStringElement, 2);
  runtime::SetArrayString(array, 1, "s");
  runtime::UnDimRequests().clear();
  runtime::ResetStringCounters();
  unDim(array);
  // The repeated call and the unknown number 12345 are still recorded in UnDimRequests. Only the
  // first call frees anything, so frees stays at 1, for the string "s".
  unDim(array);  // a block already gone is only recorded
  unDim(12345);
  EXPECT_EQ(runtime::UnDimRequests(), (std::vector<uint32_t>{array, array, 12345}));
  EXPECT_FALSE(runtime::IsArrayBlock(array));
  EXPECT_EQ(runtime::StringStats().frees, 1u);
  EXPECT_EQ(runtime::StringStats().doubleFrees, 0u);
  FreeLibrary(core);
}

TEST(ArrayBlocks, ItemLiteralsRoundTripAndOutOfRangeValuesAreRefused) {
  // For example, code 3 takes "255" but refuses "256", and code 0 shows "0x10" as "16".
  struct Case {
    uint32_t code;
    const char* literal;
    const char* shown;  // null: refused
  };
  const Case cases[] = {
      {0, "-2147483648", "-2147483648"}, {0, "2147483648", nullptr}, {0, "0x10", "16"},  {0, "1.5", nullptr},
      {9, "-7", "-7"},                   {1, "0.1", "0.1"},          {1, "nan", "nan"},  {1, "x", nullptr}, {1, "1e40", nullptr}, {1, "-inf", "-inf"},
      {2, "\"a\\\"b\"", "\"a\\\"b\""},   {2, "NULL", "NULL"},        {2, "\"\"", "\"\""}, {2, "a", nullptr},
      {3, "255", "255"},                 {3, "256", nullptr},        {4, "-1", nullptr}, {5, "65535", "65535"},
      {5, "65536", nullptr},             {6, "4294967295", "4294967295"}, {6, "4294967296", nullptr},
      {6, "-1", nullptr},                {7, "1e-300", "1e-300"},    {8, "-9223372036854775808", "-9223372036854775808"},
      {8, "9223372036854775808", nullptr}, {0, "", nullptr},
  };
  // Each case gets a fresh one-item array of its element code. A refused literal must leave a
  // non-empty error.
  for (const Case& c : cases) {
    uint32_t array = runtime::CreateArray(c.code, 1);
    std::string error;
    bool ok = runtime::SetArrayItem(array, 0, c.literal, &error);
    EXPECT_EQ(ok, c.shown != nullptr) << c.code << " " << c.literal;
    if (ok) {
      EXPECT_EQ(runtime::FormatArrayItem(array, 0), c.shown);
    } else {
      EXPECT_FALSE(error.empty());
    }
    runtime::ReleaseArray(array);
  }
}

}  // namespace
