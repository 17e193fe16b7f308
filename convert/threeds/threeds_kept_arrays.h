// Arrays of the 3DS reader kept from one mesh, pass and conversion to the
// next: a later mesh of the same size or smaller writes into pages the
// process already holds instead of pages new to it. Between conversions
// KeepArraysWithin bounds what stays held.
#pragma once

#include <cstddef>

// The caches the arrays belong to, each bounded on its own between
// conversions.
enum class KeptCache { kMeshArrays, kSourceFile };

// The memory of one array, from the Windows global heap. Objects of this
// class are globals of the reader: each registers itself for
// KeepArraysWithin and frees its memory when the library unloads.
class KeptArray {
 public:
  explicit KeptArray(KeptCache cache);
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
  KeptCache Cache() const { return cache_; }

 private:
  KeptCache cache_;
  void* data_ = nullptr;
  size_t bytes_ = 0;
};

// Held by each cache from one conversion to the next, at most.
inline constexpr size_t kKeptBetweenConversions = size_t{1} << 20;

// Releases the cache's largest arrays until it holds at most bytes.
void KeepArraysWithin(KeptCache cache, size_t bytes);
// What the cache's arrays hold now.
size_t KeptArrayBytes(KeptCache cache);
