// CLEAR ARRAY: zero bytes for numbers, freed and nulled runtime strings.
#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include <host/lifecycle.h>
#include <host/word_pointer.h>
#include <runtime/array_blocks.h>
#include <runtime/core_block.h>
#include <runtime/runtime_strings.h>
#include <windows.h>

#include "halvenor_test_support.h"

namespace halvenor_test {
namespace {

// INSTANTIATE_TEST_SUITE_P below runs every test once with each Form.
class Clear : public testing::TestWithParam<Form> {
 protected:
  Form form() const { return GetParam(); }
  ArrayScope arrays_;
};

TEST_P(Clear, RangesOfAnIntegerArray) {
  struct Case {
    std::vector<int32_t> rest;  // empty: the whole form
    const char* expected;
  };
  // Worked through SelectItemRange on five items. {2,3} clears items 2 and 3, because End is
  // included. {-1,0} moves Start to 0 and clears item 0. {3,100} cuts End to 4. {-5,-2} moves
  // Start to 0, but last -2 is below it, so nothing is cleared. {5,9} has Start at the size. {2,2}
  // and {3,1} have End at or below Start.
  const Case cases[] = {
      {{}, "0, 0, 0, 0, 0"},
      {{2, 2}, "1, 2, 3, 4, 5"},
      {{2, 3}, "1, 2, 0, 0, 5"},
      {{-1, 0}, "0, 2, 3, 4, 5"},
      {{3, 100}, "1, 2, 3, 0, 0"},
      {{INT_MIN, INT_MAX}, "0, 0, 0, 0, 0"},
      {{-5, -2}, "1, 2, 3, 4, 5"},
      {{5, 9}, "1, 2, 3, 4, 5"},
      {{3, 1}, "1, 2, 3, 4, 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.rest));
    // Each case gets a fresh array, so no case sees another's clear.
    uint32_t array = arrays_.Keep(MakeInts({1, 2, 3, 4, 5}));
    if (c.rest.empty()) {
      Call(form(), "CLEAR ARRAY", "H", array);
    } else {
      Call(form(), "CLEAR ARRAY", "HLL", array, c.rest);
    }
    EXPECT_EQ(Items(array), c.expected);
  }
}

TEST_P(Clear, WholeFormOfAOneItemArrayClearsIt) {
  uint32_t array = arrays_.Keep(MakeInts({9}));
  Call(form(), "CLEAR ARRAY", "H", array);
  EXPECT_EQ(Items(array), "0");
}

// Reversing moves only table entries, so positions 0 and 1 now name the items that hold -4 and -3.
// Those values have every byte set, so any byte left uncleared would show as nonzero.
TEST_P(Clear, ClearsTheItemsTheTableNamesNowAndEveryByteOfThem) {
  uint32_t array = arrays_.Keep(MakeArray(8, {"-1", "-2", "-3", "-4"}));
  Call(form(), "REVERSE ARRAY", "H", array);
  Call(form(), "CLEAR ARRAY", "HLL", array, {0, 1});
  EXPECT_EQ(Items(array), "0, 0, -2, -1");

  uint32_t bytes = arrays_.Keep(MakeArray(3, {"255", "254", "253"}));
  Call(form(), "CLEAR ARRAY", "HLL", bytes, {0, 1});
  EXPECT_EQ(Items(bytes), "0, 0, 253");  // a 1-byte item clears one byte, not a word
}

TEST_P(Clear, StringArrayFreesEachStringOnceAndASecondClearFreesNothing) {
  // Five items: three non-null strings, one of them empty, and two NULLs. Their addresses are
  // collected before the clear so each can be checked afterwards.
  uint32_t array = arrays_.Keep(MakeArray(2, {"\"a\"", "NULL", "\"b\"", "\"\"", "NULL"}));
  std::vector<void*> strings;
  for (uint32_t i = 0; i < 5; ++i) {
    uint32_t text;
    std::memcpy(&text, runtime::ArrayItem(array, i), sizeof text);
    if (text) strings.push_back(WordToPointer(text));
  }
  ASSERT_EQ(strings.size(), 3u);
  // The counters are reset so the stats below count only this test's frees.
  runtime::ResetStringCounters();

  Call(form(), "CLEAR ARRAY", "H", array);
  EXPECT_EQ(Items(array), "NULL, NULL, NULL, NULL, NULL");
  for (void* s : strings) {
    EXPECT_EQ(runtime::TimesFreed(s), 1u);
    EXPECT_FALSE(runtime::IsLiveString(s));
  }
  runtime::StringAllocatorStats stats = runtime::StringStats();
  EXPECT_EQ(stats.frees, 3u);
  EXPECT_EQ(stats.nullFrees, 0u);  // null items are not handed to the allocator

  // Every item is now null, so the second clear hands nothing to the allocator and frees stays at
  // 3.
  Call(form(), "CLEAR ARRAY", "H", array);
  stats = runtime::StringStats();
  EXPECT_EQ(stats.frees, 3u);
  EXPECT_EQ(stats.doubleFrees, 0u);
  EXPECT_EQ(stats.foreignFrees, 0u);
  EXPECT_EQ(stats.nullFrees, 0u);
}

TEST_P(Clear, StringRangeFreesOnlyItsItems) {
  uint32_t array = arrays_.Keep(MakeArray(2, {"\"a\"", "\"b\"", "\"c\"", "\"d\""}));
  runtime::ResetStringCounters();
  Call(form(), "CLEAR ARRAY", "HLL", array, {1, 2});
  EXPECT_EQ(Items(array), "\"a\", NULL, NULL, \"d\"");
  // Only items 1 and 2, with End included, are freed.
  EXPECT_EQ(runtime::StringStats().frees, 2u);
}

INSTANTIATE_TEST_SUITE_P(BothForms, Clear, testing::Values(Form::Variable, Form::Pointer),
                         [](const auto& info) { return info.param == Form::Variable ? "Array" : "ArrayPtr"; });

// Without the core data block there is no allocator to free through; the
// strings stay as they are instead of being lost.
TEST(ClearWithoutCoreData, LeavesAStringArrayUnchanged) {
  // Calling the export with nullptr stores null core data, so ReceivedStringAllocator finds no
  // allocator.
  auto receive = reinterpret_cast<void (*)(void*)>(GetProcAddress(Halvenor().Module(), kReceiveCoreDataPtrExport));
  ASSERT_NE(receive, nullptr);
  ArrayScope arrays;
  uint32_t strings = arrays.Keep(MakeArray(2, {"\"kept\"", "NULL"}));
  uint32_t ints = arrays.Keep(MakeInts({1, 2}));
  runtime::ResetStringCounters();
  receive(nullptr);
  Call("CLEAR ARRAY", "H", strings);
  Call("CLEAR ARRAY", "H", ints);
  // Restores the core block, so that later tests have an allocator again.
  receive(runtime::CoreBlock());
  EXPECT_EQ(Items(strings), "\"kept\", NULL");
  EXPECT_EQ(runtime::StringStats().frees, 0u);
  EXPECT_EQ(Items(ints), "0, 0");  // numbers need no allocator
}

}  // namespace
}  // namespace halvenor_test
