// Header words, item addresses and the index, in both command forms, and what
// the commands do with words that hold no array.
#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include <host/word_pointer.h>
#include <runtime/array_blocks.h>

#include "halvenor_test_support.h"

namespace halvenor_test {
namespace {

// Parameterized over Form, so every test runs once against the variable-form entries and once
// against the pointer-form entries. arrays_ releases each kept array when the fixture is
// destroyed.
class HeaderCommands : public testing::TestWithParam<Form> {
 protected:
  Form form() const { return GetParam(); }
  ArrayScope arrays_;
};

TEST_P(HeaderCommands, ReadTheFourHeaderWords) {
  struct Case {
    uint32_t code;
    int32_t itemSize;
  };
  // Each case pairs an element type code with the item size the header must report for it, e.g.
  // code 3 with 1-byte items and code 7 with 8-byte items. A fresh array of 3 items starts at
  // index 0.
  for (Case c : {Case{0, 4}, Case{1, 4}, Case{2, 4}, Case{3, 1}, Case{4, 1}, Case{5, 2}, Case{6, 4}, Case{7, 8},
                 Case{8, 8}, Case{9, 4}}) {
    uint32_t array = arrays_.Keep(runtime::CreateArray(c.code, 3));
    ASSERT_NE(array, 0u);
    EXPECT_EQ(Call(form(), "GET ARRAY SIZE", "H", array).integer, 3);
    EXPECT_EQ(Call(form(), "GET ARRAY ITEM SIZE", "H", array).integer, c.itemSize);
    EXPECT_EQ(Call(form(), "GET ARRAY TYPE", "H", array).integer, static_cast<int32_t>(c.code));
    EXPECT_EQ(Call(form(), "GET ARRAY INDEX", "H", array).integer, 0);
  }
}

// Each case first resets the index to 2, so a refused position shows as 2 afterwards. With size 5,
// positions 0 to 4 and every negative, INT_MIN included, are stored as given. Positions 5 and
// above, up to INT_MAX, are refused. The items never move.
TEST_P(HeaderCommands, SetIndexStoresEveryPositionBelowSize) {
  struct Case {
    int32_t pos;
    int32_t indexAfter;  // starting from 2
  };
  const Case cases[] = {{0, 0}, {4, 4}, {-1, -1}, {INT_MIN, INT_MIN}, {5, 2}, {6, 2}, {INT_MAX, 2}};
  uint32_t array = arrays_.Keep(MakeInts({3, 1, 2, 5, 4}));
  for (Case c : cases) {
    Call(form(), "SET ARRAY INDEX", "HL", array, {2});
    Call(form(), "SET ARRAY INDEX", "HL", array, {c.pos});
    EXPECT_EQ(Call(form(), "GET ARRAY INDEX", "H", array).integer, c.indexAfter) << "Pos " << c.pos;
  }
  EXPECT_EQ(Items(array), "3, 1, 2, 5, 4");
}

TEST_P(HeaderCommands, ItemPtrIsTheTableEntryInsideTheArrayAndZeroOutside) {
  uint32_t array = arrays_.Keep(MakeInts({3, 1, 2, 5, 4}));
  for (int32_t pos = 0; pos < 5; ++pos) {
    // The position is passed as the "D" word. The result must be the table entry's address and
    // equal the item's own pointer.
    uint32_t item = Call(form(), "GET ARRAY ITEM PTR", "HD", array, {pos}).word;
    EXPECT_EQ(item, runtime::ArrayEntry(array, pos));
    EXPECT_EQ(item, PointerToWord(runtime::ArrayItem(array, pos)));
  }
  // Negative positions, the size itself and both integer extremes all give 0.
  for (int32_t pos : {-1, 5, INT_MIN, INT_MAX})
    EXPECT_EQ(Call(form(), "GET ARRAY ITEM PTR", "HD", array, {pos}).word, 0u) << "Pos " << pos;
}

// Position 1 holds the value 1. After the sort, position 0 gives the same address, and reading
// through it still gives 1, so the sort moved the table entry and left the item's bytes in place.
TEST_P(HeaderCommands, ItemPtrFollowsTheTableAfterASort) {
  uint32_t array = arrays_.Keep(MakeInts({3, 1, 2}));
  uint32_t itemOfOne = Call(form(), "GET ARRAY ITEM PTR", "HD", array, {1}).word;
  Call(form(), "SORT ARRAY", "H", array);
  EXPECT_EQ(Call(form(), "GET ARRAY ITEM PTR", "HD", array, {0}).word, itemOfOne);
  int32_t value;
  std::memcpy(&value, WordToPointer(itemOfOne), sizeof value);
  EXPECT_EQ(value, 1);
}

// A variable without an array and words that cannot be a table: neutral
// results, no change, no crash. Small numbers (a size or an index passed as
// a pointer) lie in the never-mapped lowest 64 KiB, header included.
TEST_P(HeaderCommands, WordsThatHoldNoArrayGiveZeroAndChangeNothing) {
  // SCOPED_TRACE tags each failure with the word that caused it. The mutating calls have no
  // checked result, so for them the test only requires that none of them faults.
  for (uint32_t word : {0u, 4u, 12u, 16u, 20u, 4096u, 65532u, 65536u, 65548u, 0x10000002u}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(Call(form(), "GET ARRAY SIZE", "H", word).integer, 0);
    EXPECT_EQ(Call(form(), "GET ARRAY ITEM SIZE", "H", word).integer, 0);
    EXPECT_EQ(Call(form(), "GET ARRAY TYPE", "H", word).integer, 0);
    EXPECT_EQ(Call(form(), "GET ARRAY INDEX", "H", word).integer, 0);
    EXPECT_EQ(Call(form(), "GET ARRAY ITEM PTR", "HD", word, {0}).word, 0u);
    Call(form(), "SET ARRAY INDEX", "HL", word, {0});
    Call(form(), "SWAP ARRAY ITEMS", "HLL", word, {0, 1});
    Call(form(), "REVERSE ARRAY", "H", word);
    Call(form(), "SORT ARRAY", "H", word);
    Call(form(), "SORT ARRAY", "HLL", word, {0, 10});
    Call(form(), "REVERSE SORT ARRAY", "H", word);
    Call(form(), "REVERSE SORT ARRAY", "HLL", word, {0, 10});
    Call(form(), "CLEAR ARRAY", "H", word);
    Call(form(), "CLEAR ARRAY", "HLL", word, {0, 10});
  }
}

// The name generator gives the two instantiations the suffixes "Array" and "ArrayPtr".
INSTANTIATE_TEST_SUITE_P(BothForms, HeaderCommands, testing::Values(Form::Variable, Form::Pointer),
                         [](const auto& info) { return info.param == Form::Variable ? "Array" : "ArrayPtr"; });

// GET ARRAY PTR and GET ARRAYPTR both take the array as a variable argument and return the same
// block number. Pointer-form calls given that number act on the block the variable holds, so
// changes made through either form show through the other.
TEST(ArrayPtr, GetArrayPtrHandsOutTheVariablesValueForThePointerForms) {
  ArrayScope arrays;
  uint32_t array = arrays.Keep(MakeInts({3, 1, 2, 5, 4}));
  const runtime::CommandEntry* ptr = Halvenor().Find("GET ARRAY PTR", "H");
  const runtime::CommandEntry* arrayptr = Halvenor().Find("GET ARRAYPTR", "H");
  ASSERT_NE(ptr, nullptr);
  ASSERT_NE(arrayptr, nullptr);
  uint32_t number = Halvenor().Call(*ptr, {runtime::Argument::Array(array)}).word;
  EXPECT_EQ(number, array);
  EXPECT_EQ(Halvenor().Call(*arrayptr, {runtime::Argument::Array(array)}).word, number);

  // The pointer forms given that number change the block the variable sees.
  Call(Form::Pointer, "SORT ARRAY", "H", number);
  EXPECT_EQ(Items(array), "1, 2, 3, 4, 5");
  Call(Form::Pointer, "SET ARRAY INDEX", "HL", number, {3});
  EXPECT_EQ(Call(Form::Variable, "GET ARRAY INDEX", "H", array).integer, 3);
  Call(Form::Variable, "REVERSE ARRAY", "H", array);
  // After the reverse through the variable, position 0 read through the pointer form is still the
  // variable's table entry 0.
  EXPECT_EQ(Call(Form::Pointer, "GET ARRAY ITEM PTR", "HD", number, {0}).word, runtime::ArrayEntry(array, 0));
  EXPECT_EQ(Items(array), "5, 4, 3, 2, 1");
}

}  // namespace
}  // namespace halvenor_test
