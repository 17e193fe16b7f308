// The stand-in's array blocks as the tests see them: items are read only
// within their block, and DIM's float literals are rounded once.
#include <cstring>

#include <gtest/gtest.h>

#include <host/word_pointer.h>
#include <runtime/array_blocks.h>

#include "halvenor_test_support.h"

namespace halvenor_test {
namespace {

// A table entry may be anything once a command has had the table; an entry
// whose item would run past the items' block is not followed.
TEST(StandInArray, EntryWhoseItemRunsPastTheBlockIsNotRead) {
  ArrayScope arrays;
  uint32_t array = arrays.Keep(MakeArray(7, {"1.5", "2.5"}));
  uint32_t* table = WordToPointer<uint32_t>(array);
  const uint32_t first = table[0];
  struct Case {
    uint32_t entry;
    bool readable;
  };
  const Case cases[] = {{first, true}, {first + 8, true}, {first + 9, false}, {first + 15, false}, {first + 16, false}};
  for (Case c : cases) {
    SCOPED_TRACE(c.entry - first);
    table[1] = c.entry;
    EXPECT_EQ(runtime::ArrayItem(array, 1) != nullptr, c.readable);
    if (!c.readable) {
      EXPECT_EQ(runtime::FormatArrayItem(array, 1), "?");
    }
  }
  table[1] = first + 8;
  EXPECT_EQ(Items(array), "1.5, 2.5");
}

TEST(StandInArray, FloatLiteralsRoundOnceToTheNearestFloat) {
  struct Case {
    const char* literal;
    const char* shown;
  };
  const Case cases[] = {
      // Just above the tie between 1 and the next float: through a double it
      // would become the tie itself and round down to 1.
      {"1.0000000596046447753906250001", "1.0000001"},
      {"1.0000000596046447753906249999", "1"},
      {"3.4028235e38", "3.4028235e+38"},  // the float maximum as PRINT shows it
      {"0.1", "0.1"},
  };
  for (Case c : cases) {
    ArrayScope arrays;
    uint32_t array = arrays.Keep(MakeArray(1, {c.literal}));
    EXPECT_EQ(Items(array), c.shown) << c.literal;
  }
}

}  // namespace
}  // namespace halvenor_test
