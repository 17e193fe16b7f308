// A bounded view of the MDL file's bytes: every read names an offset and
// fails instead of reaching past the bytes held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct MdlBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;

  // Whether [offset, offset + length) lies inside the bytes. Offsets come
  // from the file as signed 32-bit values, so a negative one never fits.
  bool Holds(int64_t offset, int64_t length) const {
    if (offset < 0 || length < 0) return false;
    uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(length);
    return end <= size;
  }

  template <typename T>
  bool Read(int64_t offset, T* out) const {
    if (!Holds(offset, sizeof(T))) return false;
    std::memcpy(out, data + offset, sizeof(T));
    return true;
  }

  // The value at offset, or fallback when it lies outside the bytes.
  template <typename T>
  T ReadOr(int64_t offset, T fallback) const {
    T value;
    return Read(offset, &value) ? value : fallback;
  }

  // Pointer to length bytes at offset, or null when they do not all fit.
  const uint8_t* Span(int64_t offset, int64_t length) const {
    return Holds(offset, length) ? data + offset : nullptr;
  }
};
