#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
size_t gAllocatedBytes = 0;

void* Allocate(size_t size) noexcept {
  gAllocatedBytes += size;
  return std::malloc(size ? size : 1);
}
}  // namespace

namespace allocation_counter {
size_t AllocatedBytes() { return gAllocatedBytes; }
}  // namespace allocation_counter

// Every form that the readers use, the nothrow ones included; the aligned
// forms stay the library's own, with their own deletes.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
