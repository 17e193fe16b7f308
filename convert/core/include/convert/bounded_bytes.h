// The one bounded view over a model file's bytes for the readers (MDL, MD3,
// 3DS and the KVX block reader): every read names an offset and fails (false
// or null) instead of reaching past the bytes held. Offsets are signed
// 64-bit: the files store them as signed or unsigned 32-bit values, a sum of
// a few of them cannot wrap, and a negative one never fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct BoundedBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;

  // Whether [offset, offset + length) lies inside the bytes.
  bool Holds(int64_t offset, int64_t length) const {
    if (offset < 0 || length < 0) return false;
    uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(length);
    return end <= size;
  }

  // The length bytes at offset, or null when they do not all lie inside.
  const uint8_t* Span(int64_t offset, int64_t length) const { return Holds(offset, length) ? data + offset : nullptr; }

  // The start of count records of stride bytes at offset, or null when any
  // part of them lies outside. Counts and strides are at most 32-bit, so
  // their product cannot wrap.
  const uint8_t* Records(int64_t offset, uint64_t count, uint64_t stride) const {
    if (count > UINT32_MAX || stride > UINT32_MAX || count * stride > size) return nullptr;
    return Span(offset, static_cast<int64_t>(count * stride));
  }

  template <typename T>
  bool Read(int64_t offset, T* out) const {
    const uint8_t* at = Span(offset, sizeof(T));
    if (!at) return false;
    std::memcpy(out, at, sizeof(T));
    return true;
  }

  // The value at offset, or fallback when it lies outside the bytes.
  template <typename T>
  T ReadOr(int64_t offset, T fallback) const {
    T value;
    return Read(offset, &value) ? value : fallback;
  }
};

// A little-endian value from bytes a Span or Records call has granted.
template <typename T>
T LoadBytesAs(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}
