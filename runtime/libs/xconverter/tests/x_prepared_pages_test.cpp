#include "x_prepared_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Lists that already hold entries grow below and beyond the size whose
// pages are prepared: the entries stay, the new ones are zero.
TEST(PreparedPages, ResizeKeepsTheEntriesAndZeroesTheNewOnes) {
  struct Case {
    size_t held, count;
  };
  const size_t large = kXPreparedBytes / sizeof(uint32_t) * 3 + 5;
  for (const Case& c : {Case{0, 10}, Case{7, 100}, Case{0, large}, Case{1000, large}, Case{large, large + 70000}}) {
    SCOPED_TRACE(testing::Message() << c.held << " to " << c.count);
    std::vector<uint32_t> list;
    for (size_t i = 0; i < c.held; ++i) list.push_back(static_cast<uint32_t>(i * 2654435761u));
    ResizeOnPreparedPages(&list, c.count);
    ASSERT_EQ(list.size(), c.count);
    ASSERT_GE(list.capacity(), c.count);
    size_t wrong = 0;
    for (size_t i = 0; i < c.count; ++i) {
      if (list[i] != (i < c.held ? static_cast<uint32_t>(i * 2654435761u) : 0u)) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(PreparedPages, ReserveLeavesTheSizeAndEntries) {
  std::vector<uint16_t> list = {3, 1, 4};
  ReserveOnPreparedPages(&list, kXPreparedBytes);
  EXPECT_GE(list.capacity(), kXPreparedBytes);
  EXPECT_EQ(list, (std::vector<uint16_t>{3, 1, 4}));
}

}  // namespace
