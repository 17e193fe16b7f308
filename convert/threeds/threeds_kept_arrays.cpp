#include "threeds_kept_arrays.h"

#include <cstring>

#include <windows.h>

namespace {

// Every KeptArray of the library: the mesh arrays, the face group part's
// and the source file's.
constexpr int kMostArrays = 32;
KeptArray* arrays[kMostArrays] = {};
int arrayCount = 0;

}  // namespace

KeptArray::KeptArray() {
  if (arrayCount < kMostArrays) arrays[arrayCount++] = this;
}

KeptArray::~KeptArray() {
  Release();
  for (int i = 0; i < arrayCount; ++i) {
    if (arrays[i] == this) {
      arrays[i] = arrays[--arrayCount];
      break;
    }
  }
}

void* KeptArray::Take(size_t bytes) { return Grow(bytes, 0); }

void* KeptArray::Grow(size_t bytes, size_t keptBytes) {
  if (bytes == 0) bytes = 1;
  if (data_ != nullptr && bytes_ >= bytes) return data_;
  void* grown = GlobalAlloc(GMEM_FIXED, bytes);
  if (grown != nullptr) {
    if (keptBytes > bytes_) keptBytes = bytes_;
    if (keptBytes != 0) std::memcpy(grown, data_, keptBytes);
  }
  Release();
  data_ = grown;
  bytes_ = grown != nullptr ? bytes : 0;
  return data_;
}

void KeptArray::Release() {
  if (data_ != nullptr) GlobalFree(data_);
  data_ = nullptr;
  bytes_ = 0;
}

size_t KeptArrayBytes() {
  size_t held = 0;
  for (int i = 0; i < arrayCount; ++i) held += arrays[i]->Bytes();
  return held;
}

void ReleaseKeptArrays() {
  for (int i = 0; i < arrayCount; ++i) arrays[i]->Release();
}
