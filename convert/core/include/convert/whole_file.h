// The one way a converter reads a model file: opened once, refused unless it
// is a regular file (a folder does not open; a FIFO or a device, whose read
// could wait for ever or never end, is refused before a byte is read), its
// size checked against the memory ceiling of one conversion
// (convert/input_cost_budget.h) and then read whole into memory the caller
// owns. The bounded view over those bytes is convert/bounded_bytes.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <convert/input_cost_budget.h>

namespace whole_file_detail {
using HoldFunction = unsigned char* (*)(void* context, size_t bytes);
bool Read(const char* path, HoldFunction hold, void* context, size_t* size);
}  // namespace whole_file_detail

// Reads the file at path whole. hold(bytes) gives room for the file's bytes
// in memory the caller owns (it may throw std::bad_alloc, which passes
// through with the file closed); it is called once, only for a file that
// passed every check. True with *size the bytes read; false, with *size 0,
// when the path is null or names no regular file that opens, when the file
// holds more than kConversionMemoryCeiling bytes (every format's own limit is
// larger), or when the read fails or comes short. Whatever hold gave stays
// the caller's either way.
template <class Hold>
bool ReadWholeFile(const char* path, Hold&& hold, size_t* size) {
  using HoldType = std::remove_reference_t<Hold>;
  return whole_file_detail::Read(
      path,
      [](void* context, size_t bytes) -> unsigned char* { return (*static_cast<HoldType*>(context))(bytes); },
      const_cast<void*>(static_cast<const void*>(&hold)), size);
}
