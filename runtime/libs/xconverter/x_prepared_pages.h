// Large lists of one conversion land on pages the heap has just taken from
// the system, since the 3DS converter's own buffers leave it trimmed; making
// them present in one call saves a page fault per page as they are written.
#pragma once

#include <cstddef>
#include <vector>

#include <platform_pages.h>

// Smaller lists mostly lie in pages the heap already holds.
inline constexpr size_t kXPreparedBytes = 65536;

inline void PrepareXPages(void* start, size_t bytes) {
  if (bytes >= kXPreparedBytes) platform::PreparePagesForWriting(start, bytes);
}

// reserve() with the reserved room made present.
template <typename T>
void ReserveOnPreparedPages(std::vector<T>* list, size_t count) {
  list->reserve(count);
  PrepareXPages(list->data(), count * sizeof(T));
}

// resize() of an empty or smaller list, its new entries on present pages.
template <typename T>
void ResizeOnPreparedPages(std::vector<T>* list, size_t count) {
  ReserveOnPreparedPages(list, count);
  list->resize(count);
}
