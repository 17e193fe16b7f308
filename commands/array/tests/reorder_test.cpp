// SORT, REVERSE SORT, REVERSE and SWAP: they permute the item-pointer table
// and leave every item's bytes where they were.
#include <cstdlib>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include <host/word_pointer.h>
#include <runtime/array_blocks.h>

#include "array_item_comparators.h"
#include "halvenor_test_support.h"

namespace halvenor_test {
namespace {

// One command run: its variable-form name and letters, the values that follow the array, and the
// PRINT text expected afterwards.
struct ReorderCase {
  const char* command;
  std::string letters;
  std::vector<int32_t> rest;
  const char* expected;
};

class Reorder : public testing::TestWithParam<Form> {
 protected:
  Form form() const { return GetParam(); }

  // Snapshots each (entry address, item text) pair, runs the command and checks the new order.
  // Sorting both snapshots compares them as multisets, so any item whose bytes moved or changed
  // fails the test even when the printed order is right.
  void Expect(uint32_t typeCode, const std::vector<std::string>& items, const ReorderCase& c) {
    ArrayScope arrays;
    uint32_t array = arrays.Keep(MakeArray(typeCode, items));
    auto before = EntriesWithItems(array);
    Call(form(), c.command, c.letters, array, c.rest);
    EXPECT_EQ(Items(array), c.expected);
    auto after = EntriesWithItems(array);
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "the table must be a permutation of the same items";
  }
};

TEST_P(Reorder, FiveIntegersByCommandAndRange) {
  // All cases start from 3, 1, 2, 5, 4. {0, 1} sorts 3, 1 into 1, 3, and {2, 100} is cut to items
  // 2 to 4, sorting 2, 5, 4 into 2, 4, 5. REVERSE SORT on {1, 3} turns 1, 2, 5 into 5, 2, 1.
  // Equal, reversed or out-of-array bounds change nothing. SWAP with equal positions or a position
  // outside 0 to 4 also changes nothing.
  const ReorderCase cases[] = {
      {"SORT ARRAY", "H", {}, "1, 2, 3, 4, 5"},
      {"REVERSE SORT ARRAY", "H", {}, "5, 4, 3, 2, 1"},
      {"SORT ARRAY", "HLL", {1, 3}, "3, 1, 2, 5, 4"},  // items 1 to 3 are already in order
      {"SORT ARRAY", "HLL", {3, 3}, "3, 1, 2, 5, 4"},
      {"SORT ARRAY", "HLL", {-4, 100}, "1, 2, 3, 4, 5"},
      {"SORT ARRAY", "HLL", {INT_MIN, INT_MAX}, "1, 2, 3, 4, 5"},
      {"SORT ARRAY", "HLL", {0, 1}, "1, 3, 2, 5, 4"},
      {"SORT ARRAY", "HLL", {2, 100}, "3, 1, 2, 4, 5"},
      {"SORT ARRAY", "HLL", {3, 1}, "3, 1, 2, 5, 4"},
      {"SORT ARRAY", "HLL", {-5, -2}, "3, 1, 2, 5, 4"},
      {"SORT ARRAY", "HLL", {5, 9}, "3, 1, 2, 5, 4"},
      {"REVERSE SORT ARRAY", "HLL", {1, 3}, "3, 5, 2, 1, 4"},
      {"REVERSE SORT ARRAY", "HLL", {-4, 100}, "5, 4, 3, 2, 1"},
      {"REVERSE SORT ARRAY", "HLL", {4, 4}, "3, 1, 2, 5, 4"},
      {"REVERSE ARRAY", "H", {}, "4, 5, 2, 1, 3"},
      {"SWAP ARRAY ITEMS", "HLL", {0, 4}, "4, 1, 2, 5, 3"},
      {"SWAP ARRAY ITEMS", "HLL", {4, 0}, "4, 1, 2, 5, 3"},
      {"SWAP ARRAY ITEMS", "HLL", {1, 1}, "3, 1, 2, 5, 4"},
      {"SWAP ARRAY ITEMS", "HLL", {-1, 0}, "3, 1, 2, 5, 4"},
      {"SWAP ARRAY ITEMS", "HLL", {0, 5}, "3, 1, 2, 5, 4"},
  };
  for (const ReorderCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << testing::PrintToString(c.rest));
    Expect(0, {"3", "1", "2", "5", "4"}, c);
  }
}

// The empty table, a single item and an even count with no middle item.
TEST_P(Reorder, ReverseOfShortArrays) {
  Expect(0, {}, {"REVERSE ARRAY", "H", {}, ""});
  Expect(0, {"7"}, {"REVERSE ARRAY", "H", {}, "7"});
  Expect(0, {"1", "2", "3", "4"}, {"REVERSE ARRAY", "H", {}, "4, 3, 2, 1"});
}

// Each element type's order, ascending and descending.
TEST_P(Reorder, EachElementTypeInItsOwnOrder) {
  struct TypeCase {
    uint32_t code;
    std::vector<std::string> items;
    const char* ascending;
    const char* descending;
  };
  // Each type is ordered by its own value. Code 9 puts -2147483648 first as a signed value. Codes
  // 3 and 4 span 0 to 255. Code 6 orders 2147483648 after 1, so it compares unsigned. Code 7
  // separates 1 from the next double above it. Code 8 spans the full signed 64-bit range.
  const TypeCase cases[] = {
      {0, {"1", "-1", "0"}, "-1, 0, 1", "1, 0, -1"},
      {9, {"1", "-1", "-2147483648"}, "-2147483648, -1, 1", "1, -1, -2147483648"},
      {1, {"2.5", "-1", "0.25"}, "-1, 0.25, 2.5", "2.5, 0.25, -1"},
      {3, {"200", "100", "0", "255"}, "0, 100, 200, 255", "255, 200, 100, 0"},
      {4, {"200", "100", "0", "255"}, "0, 100, 200, 255", "255, 200, 100, 0"},
      {5, {"65535", "1", "32768"}, "1, 32768, 65535", "65535, 32768, 1"},
      {6, {"2147483648", "1", "4294967295"}, "1, 2147483648, 4294967295", "4294967295, 2147483648, 1"},
      {7, {"1.0000000000000002", "1", "-1e300"}, "-1e+300, 1, 1.0000000000000002", "1.0000000000000002, 1, -1e+300"},
      {8,
       {"4294967296", "1", "-1", "-9223372036854775808", "9223372036854775807"},
       "-9223372036854775808, -1, 1, 4294967296, 9223372036854775807",
       "9223372036854775807, 4294967296, 1, -1, -9223372036854775808"},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.code);
    Expect(c.code, c.items, {"SORT ARRAY", "H", {}, c.ascending});
    Expect(c.code, c.items, {"REVERSE SORT ARRAY", "H", {}, c.descending});
  }
}

TEST_P(Reorder, StringsWithNullsFirstAscendingAndLastDescending) {
  // Ascending puts every NULL first, then the empty string, then byte order: "Zebra" before
  // lowercase, and "app" before "apple" as its prefix. An all-NULL array stays unchanged in both
  // directions.
  const std::vector<std::string> items = {"\"pear\"", "NULL", "\"apple\"", "\"\"", "NULL", "\"app\"", "\"Zebra\""};
  Expect(2, items, {"SORT ARRAY", "H", {}, "NULL, NULL, \"\", \"Zebra\", \"app\", \"apple\", \"pear\""});
  Expect(2, items, {"REVERSE SORT ARRAY", "H", {}, "\"pear\", \"apple\", \"app\", \"Zebra\", \"\", NULL, NULL"});
  Expect(2, {"NULL", "NULL", "NULL"}, {"SORT ARRAY", "H", {}, "NULL, NULL, NULL"});
  Expect(2, {"NULL", "NULL", "NULL"}, {"REVERSE SORT ARRAY", "H", {}, "NULL, NULL, NULL"});
}

// Item 0 starts with byte 0xE9, and an unsigned byte comparison places it after "z".
TEST_P(Reorder, StringBytesCompareUnsigned) {
  ArrayScope arrays;
  uint32_t array = arrays.Keep(runtime::CreateArray(2, 3));
  runtime::SetArrayString(array, 0, "\xE9t\xE9");  // a byte above 127 orders after ASCII
  runtime::SetArrayString(array, 1, "z");
  runtime::SetArrayString(array, 2, "a");
  Call(form(), "SORT ARRAY", "H", array);
  EXPECT_EQ(Items(array), "\"a\", \"z\", \"\xE9t\xE9\"");
}

// Codes outside 0 to 9 have no order: the sorts leave the table as it is.
TEST_P(Reorder, UnknownElementTypeCodeSortsNothing) {
  for (uint32_t code : {10u, 0x80000000u, 0xFFFFFFFFu}) {
    ArrayScope arrays;
    uint32_t array = arrays.Keep(MakeInts({3, 1, 2, 5, 4}));
    // The type word sits 8 bytes before the array address. Overwriting it with a code outside 0 to
    // 9 shows through GET ARRAY TYPE, and both sorts, whole or ranged, must then leave the order
    // alone.
    std::memcpy(WordToPointer<unsigned char>(array - 8), &code, sizeof code);
    EXPECT_EQ(static_cast<uint32_t>(Call(form(), "GET ARRAY TYPE", "H", array).integer), code);
    Call(form(), "SORT ARRAY", "H", array);
    Call(form(), "REVERSE SORT ARRAY", "HLL", array, {0, 4});
    EXPECT_EQ(Items(array), "3, 1, 2, 5, 4");
    Call(form(), "REVERSE ARRAY", "H", array);  // reordering by position still works
    EXPECT_EQ(Items(array), "4, 5, 2, 1, 3");
  }
}

// A header whose items are smaller than the type's comparison reads (an
// 8-byte code with 4-byte items) is not sorted: the reads would run past
// each item.
TEST_P(Reorder, ItemsSmallerThanTheirTypeAreNotSorted) {
  for (uint32_t code : {7u, 8u}) {
    ArrayScope arrays;
    uint32_t array = arrays.Keep(MakeArray(code, {"3", "1", "2"}));
    const uint32_t small = 4;
    // The item-size word sits 12 bytes before the array address. Shrinking it to 4 under an 8-byte
    // type makes both sorts refuse.
    std::memcpy(WordToPointer<unsigned char>(array - 12), &small, sizeof small);
    Call(form(), "SORT ARRAY", "H", array);
    Call(form(), "REVERSE SORT ARRAY", "H", array);
    EXPECT_EQ(Items(array), "3, 1, 2") << code;
  }
}

// Same naming as the header tests: "Array" and "ArrayPtr".
INSTANTIATE_TEST_SUITE_P(BothForms, Reorder, testing::Values(Form::Variable, Form::Pointer),
                         [](const auto& info) { return info.param == Form::Variable ? "Array" : "ArrayPtr"; });

// Calls the comparators for codes 1 and 7 directly on a NaN item and a 1 item. No pair involving
// NaN is ordered either way, and no item is less than itself, so the comparator stays irreflexive.
TEST(ItemComparators, NaNNeverOrdersBeforeAnythingOrItself) {
  const float nanF = std::numeric_limits<float>::quiet_NaN();
  const double nanD = std::numeric_limits<double>::quiet_NaN();
  ArrayScope arrays;
  uint32_t floats = arrays.Keep(runtime::CreateArray(1, 2));
  uint32_t doubles = arrays.Keep(runtime::CreateArray(7, 2));
  std::memcpy(runtime::ArrayItem(floats, 0), &nanF, sizeof nanF);
  float one = 1;
  std::memcpy(runtime::ArrayItem(floats, 1), &one, sizeof one);
  std::memcpy(runtime::ArrayItem(doubles, 0), &nanD, sizeof nanD);
  double oneD = 1;
  std::memcpy(runtime::ArrayItem(doubles, 1), &oneD, sizeof oneD);
  for (auto [code, array] : {std::pair{1u, floats}, std::pair{7u, doubles}}) {
    // The comparator table is indexed by type code, and each comparator takes two table entry
    // addresses.
    ItemLess less = ArrayItemComparators[code];
    uint32_t nanItem = runtime::ArrayEntry(array, 0), oneItem = runtime::ArrayEntry(array, 1);
    EXPECT_FALSE(less(nanItem, nanItem)) << code;
    EXPECT_FALSE(less(nanItem, oneItem)) << code;
    EXPECT_FALSE(less(oneItem, nanItem)) << code;
    EXPECT_FALSE(less(oneItem, oneItem)) << code;
  }
}

// Large enough for std::sort's partitioning: NaNs spread through the items
// must not lead the sort outside the range (the sanitizer would see it).
TEST(ItemComparators, SortsWithManyNaNsStayInsideTheRange) {
  // Fixed seeds keep runs repeatable. About a quarter of the 3000 items are "nan". A ranged sort
  // over items 100 to 2899 runs first, then a full reverse sort.
  std::mt19937 random(7);
  for (uint32_t code : {1u, 7u}) {
    ArrayScope arrays;
    std::vector<std::string> items;
    for (int i = 0; i < 3000; ++i)
      items.push_back(random() % 4 == 0 ? "nan" : std::to_string(static_cast<int>(random() % 100)));
    uint32_t array = arrays.Keep(MakeArray(code, items));
    auto before = EntriesWithItems(array);
    Call("SORT ARRAY", "HLL", array, {100, 2899});
    Call("REVERSE SORT ARRAY", "H", array);
    auto after = EntriesWithItems(array);
    // Descending with the NaNs set aside at the end: no pair out of order.
    bool seenNaN = false;
    // Starts above every item value (0 to 99), so the first number always passes.
    double previous = 1e300;
    for (const auto& entry : after) {
      double v = std::strtod(entry.second.c_str(), nullptr);
      // v != v holds only for NaN, which is how NaN items are recognized from their printed text.
      if (v != v) {
        seenNaN = true;
        continue;
      }
      EXPECT_FALSE(seenNaN) << code << ": a number after a NaN";
      EXPECT_LE(v, previous) << code;
      previous = v;
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << code;
  }
}

// 5000 random 32-bit values sorted by SORT ARRAY must match std::sort item by item. Reading
// through ArrayItem follows the table's order.
TEST(ItemComparators, SortWithoutNaNsMatchesStdSortOnLargeArrays) {
  std::mt19937 random(11);
  ArrayScope arrays;
  std::vector<int32_t> values(5000);
  for (int32_t& v : values) v = static_cast<int32_t>(random());
  uint32_t array = arrays.Keep(MakeInts(values));
  Call("SORT ARRAY", "H", array);
  std::sort(values.begin(), values.end());
  for (size_t i = 0; i < values.size(); ++i) {
    int32_t item;
    std::memcpy(&item, runtime::ArrayItem(array, static_cast<uint32_t>(i)), sizeof item);
    // ASSERT stops at the first mismatch instead of reporting thousands.
    ASSERT_EQ(item, values[i]) << i;
  }
}

}  // namespace
}  // namespace halvenor_test
