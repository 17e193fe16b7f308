// The one bounded read over the bytes of a part file: every read of the
// reader goes through Range, which refuses a span that does not lie wholly
// inside the bytes held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class Md3ByteRange {
 public:
  Md3ByteRange(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  size_t size() const { return size_; }

  // The start of count records of stride bytes at offset, or null when any
  // part of them lies outside. 64-bit arithmetic: counts from a file are at
  // most 32 bits, so the products cannot wrap.
  const unsigned char* Range(uint64_t offset, uint64_t count, uint64_t stride) const {
    if (count > UINT32_MAX || stride > UINT32_MAX) return nullptr;
    uint64_t length = count * stride;
    if (offset > size_ || length > size_ - offset) return nullptr;
    return data_ + offset;
  }

  bool ReadInt32(uint64_t offset, int32_t& value) const {
    const unsigned char* at = Range(offset, 1, sizeof value);
    if (at == nullptr) return false;
    std::memcpy(&value, at, sizeof value);
    return true;
  }

 private:
  const unsigned char* data_;
  size_t size_;
};

// Little-endian loads from a span that Range has already granted.
inline int32_t LoadInt32(const unsigned char* at) {
  int32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
inline int16_t LoadInt16(const unsigned char* at) {
  int16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
inline float LoadFloat(const unsigned char* at) {
  float value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
