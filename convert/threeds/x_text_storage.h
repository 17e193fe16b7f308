// Where the .x text is written: one region of the full capacity, reserved
// once and lent to one text buffer at a time, so that both passes of a
// conversion and the conversions after it write into pages the process
// already holds. A buffer asked for while the region is out gets storage of
// its own, as large. Between buffers at most kXTextKeptBytes of the region
// stay in memory; it is released when the library unloads.
#pragma once

#include <cstddef>

inline constexpr size_t kXTextCapacity = 50000004;  // text bytes with the terminator
inline constexpr size_t kXTextKeptBytes = size_t{1} << 20;

struct XTextStorage {
  char* text = nullptr;     // kXTextCapacity bytes
  size_t presentBytes = 0;  // from the start: pages made present before, still held
  bool lent = false;        // the region, not storage of its own
};

XTextStorage TakeXTextStorage();
// usedBytes: from the start, the bytes whose pages the holder may have
// touched or made present.
void GiveBackXTextStorage(const XTextStorage& storage, size_t usedBytes);
