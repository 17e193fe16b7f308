// glibc lets a program replace malloc and its family; the replacements here
// forward to glibc's own and keep a running count by each block's usable
// size, which free sees the same way.
#include "heap_counter.h"

#include <malloc.h>

#include <cerrno>
#include <cstdlib>

#ifdef ORVEK_HEAP_COUNTER

extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {

// The benchmarks run on one thread and nothing they call starts another, so
// plain counters do.
size_t g_inUse = 0;
size_t g_peak = 0;
size_t g_mark = 0;

void* Counted(void* p) {
  if (p) {
    g_inUse += malloc_usable_size(p);
    if (g_inUse > g_peak) g_peak = g_inUse;
  }
  return p;
}

void Uncount(void* p) {
  if (p) g_inUse -= malloc_usable_size(p);
}

}  // namespace

extern "C" {

void* malloc(size_t size) { return Counted(__libc_malloc(size)); }

void free(void* p) {
  Uncount(p);
  __libc_free(p);
}

void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }

void* realloc(void* p, size_t size) {
  size_t before = p ? malloc_usable_size(p) : 0;
  void* q = __libc_realloc(p, size);
  if (!q) return size == 0 ? nullptr : q;  // a failed realloc keeps the old block
  g_inUse -= before;
  return Counted(q);
}

void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }

void* aligned_alloc(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = Counted(__libc_memalign(alignment, size));
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(size_t size) { return Counted(__libc_memalign(4096, size)); }

}  // extern "C"

namespace heap {
bool Counting() { return true; }
size_t InUse() { return g_inUse; }
void MarkPeak() { g_mark = g_peak = g_inUse; }
size_t PeakSinceMark() { return g_peak - g_mark; }
}  // namespace heap

#else

namespace heap {
bool Counting() { return false; }
size_t InUse() { return 0; }
void MarkPeak() {}
size_t PeakSinceMark() { return 0; }
}  // namespace heap

#endif
