// The items that CLEAR, SORT and REVERSE SORT act on: Start to End, End
// included, cut to the array.
#pragma once

#include <cstdint>

struct ItemRange {
  int32_t first = 0;
  int32_t last = -1;  // included
  bool Empty() const { return last < first; }
  int32_t Count() const { return Empty() ? 0 : last - first + 1; }
};

// Start equal to End selects nothing, not one item; a negative Start starts
// at item 0; an End at or past the size ends at the last item.
inline ItemRange SelectItemRange(int32_t size, int32_t start, int32_t end) {
  if (end <= start || start >= size) return {};
  if (start < 0) start = 0;
  // size - 1 in 64 bits: a size of INT32_MIN must not overflow.
  int64_t last = end >= size ? int64_t{size} - 1 : int64_t{end};
  if (last < start) return {};
  return ItemRange{start, static_cast<int32_t>(last)};
}

// The whole-array forms: Start 0, End 2147483647.
inline constexpr int32_t kWholeStart = 0;
inline constexpr int32_t kWholeEnd = 2147483647;
