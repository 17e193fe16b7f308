// Arrays of the 3DS reader kept from one mesh and pass to the next within a
// conversion: a later mesh of the same size or smaller writes into memory
// the reader already holds. The reader state of the conversion owns them, so
// they go with it, also when the conversion ends by an exception.
#pragma once

#include <cstddef>
#include <memory>

class KeptArray {
 public:
  KeptArray() = default;
  KeptArray(const KeptArray&) = delete;
  KeptArray& operator=(const KeptArray&) = delete;

  // Room for at least bytes; the bytes are what the last user left. Throws
  // std::bad_alloc, holding what it held, when the memory cannot be had.
  void* Take(size_t bytes);
  // The same, keeping the first keptBytes (at most what is held) when the
  // array has to move.
  void* Grow(size_t bytes, size_t keptBytes);
  void Release();
  size_t Bytes() const { return bytes_; }

 private:
  std::unique_ptr<unsigned char[]> data_;
  size_t bytes_ = 0;
};
