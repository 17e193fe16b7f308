#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include <platform_pages.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

namespace platform {

void PreparePagesForWriting(void* start, size_t bytes) {
  if (bytes == 0) return;
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(start) + bytes;
  // A range inside one page costs at most the one fault the call would take.
  if (((end - 1) & ~(page - 1)) == first) return;
  // Older kernels refuse the advice; the pages then fault in as before.
  madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

}  // namespace platform
