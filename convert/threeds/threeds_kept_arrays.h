// Arrays of the 3DS reader kept from one mesh and pass to the next within a
// conversion: a later mesh of the same size or smaller writes into memory
// the reader already holds. Nothing is kept from one conversion to the next.
#pragma once

#include <cstddef>

// The memory of one array, from the Windows global heap. Objects of this
// class are globals of the reader: each registers itself for
// ReleaseKeptArrays and frees its memory when the library unloads.
class KeptArray {
 public:
  KeptArray();
  ~KeptArray();
  KeptArray(const KeptArray&) = delete;
  KeptArray& operator=(const KeptArray&) = delete;

  // Room for at least bytes; the bytes are what the last user left. Null,
  // with nothing held, when the memory cannot be had.
  void* Take(size_t bytes);
  // The same, keeping the first keptBytes (at most what is held) when the
  // array has to move.
  void* Grow(size_t bytes, size_t keptBytes);
  void Release();
  size_t Bytes() const { return bytes_; }

 private:
  void* data_ = nullptr;
  size_t bytes_ = 0;
};

// At the end of a conversion: every array's memory goes.
void ReleaseKeptArrays();
// What the arrays hold now.
size_t KeptArrayBytes();
