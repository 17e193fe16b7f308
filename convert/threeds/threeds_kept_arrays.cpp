/*
 * KeptArray hands back its memory while that is large enough and otherwise swaps in a larger
 * block, copying at most keptBytes.
 */
#include "threeds_kept_arrays.h"

#include <cstring>

void* KeptArray::Take(size_t bytes) { return Grow(bytes, 0); }

void* KeptArray::Grow(size_t bytes, size_t keptBytes) {
  if (bytes == 0) bytes = 1;
  if (data_ != nullptr && bytes_ >= bytes) return data_.get();
  // Clamping also makes keptBytes 0 when nothing is held.
  if (keptBytes > bytes_) keptBytes = bytes_;
  auto grown = std::make_unique_for_overwrite<unsigned char[]>(bytes);
  if (keptBytes != 0) std::memcpy(grown.get(), data_.get(), keptBytes);
  data_ = std::move(grown);
  bytes_ = bytes;
  return data_.get();
}

void KeptArray::Release() {
  data_.reset();
  bytes_ = 0;
}
