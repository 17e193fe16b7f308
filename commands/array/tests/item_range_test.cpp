// The range rule of CLEAR, SORT and REVERSE SORT, End included.
#include <climits>

#include <gtest/gtest.h>

#include "item_range.h"

namespace {

struct RangeCase {
  int32_t size, start, end;
  int32_t first, last;  // last < first: nothing selected
};

TEST(SelectItemRange, CutsToTheArrayWithSignedComparisons) {
  const RangeCase cases[] = {
      {5, 0, INT_MAX, 0, 4},        // the whole form
      {5, 1, 3, 1, 3},              //
      {5, 3, 3, 0, -1},             // Start equal to End selects nothing
      {5, 3, 2, 0, -1},             // End before Start
      {5, -4, 100, 0, 4},           // both cut to the array
      {5, -5, -2, 0, -1},           // negative End selects nothing
      {5, -5, 0, 0, 0},             // Start cut to 0, End 0 included
      {5, 4, 5, 4, 4},              // End at size ends at the last item
      {5, 5, 9, 0, -1},             // Start at size
      {1, 0, INT_MAX, 0, 0},        // a 1-item array
      {0, 0, INT_MAX, 0, -1},       // an empty array
      {-3, -10, 10, 0, -1},         // a negative size holds nothing
      {INT_MIN, INT_MIN, INT_MAX, 0, -1},
      {INT_MAX, INT_MIN, INT_MAX, 0, INT_MAX - 1},
  };
  for (const RangeCase& c : cases) {
    ItemRange r = SelectItemRange(c.size, c.start, c.end);
    SCOPED_TRACE(testing::Message() << "size " << c.size << ", " << c.start << " to " << c.end);
    if (c.last < c.first) {
      EXPECT_TRUE(r.Empty());
      EXPECT_EQ(r.Count(), 0);
    } else {
      EXPECT_EQ(r.first, c.first);
      EXPECT_EQ(r.last, c.last);
    }
  }
}

}  // namespace
