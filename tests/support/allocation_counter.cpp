#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
size_t gAllocatedBytes = 0;
size_t gAllocations = 0;
size_t gLiveBytes = 0;
size_t gFailAt = 0;  // the value of gAllocations that fails; 0 for none
bool gFailed = false;

// Each block carries its size in front, so that a delete without one knows
// what it gives back; the header keeps the malloc alignment.
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(size_t size) noexcept {
  gAllocatedBytes += size;
  gAllocations += 1;
  if (gAllocations == gFailAt) {
    gFailAt = 0;
    gFailed = true;
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(kHeader + size));
  if (block == nullptr) return nullptr;
  *reinterpret_cast<size_t*>(block) = size;
  gLiveBytes += size;
  return block + kHeader;
}

void Free(void* p) noexcept {
  if (p == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
  gLiveBytes -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}
}  // namespace

namespace allocation_counter {
size_t AllocatedBytes() { return gAllocatedBytes; }
size_t Allocations() { return gAllocations; }
size_t LiveBytes() { return gLiveBytes; }

void FailAllocation(size_t nth) {
  gFailed = false;
  gFailAt = nth == 0 ? 0 : gAllocations + nth;
}
bool Disarm() {
  const bool failed = gFailed;
  gFailAt = 0;
  gFailed = false;
  return failed;
}

void* AllocateCounted(size_t size) noexcept { return Allocate(size); }
void FreeCounted(void* p) noexcept { Free(p); }
}  // namespace allocation_counter

// Every form that the readers use, the nothrow ones included; the aligned
// forms stay the library's own, with their own deletes.
void* operator new(size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
