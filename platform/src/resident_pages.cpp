/*
 * Counts how many bytes of the whole pages that overlap [start, start + bytes) are in memory,
 * asking mincore, and gives 0 for an empty range or when mincore fails.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include <platform_testing.h>

namespace platform {

size_t ResidentBytes(const void* start, size_t bytes) {
  if (bytes == 0) return 0;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(start) + bytes;
  // One flag per page. For example, start 0x1010, 8192 bytes and 4096-byte pages give first
  // 0x1000, end 0x3010 and three pages.
  std::vector<unsigned char> flags((end - first + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(first), end - first, flags.data()) != 0) return 0;
  size_t resident = 0;
  for (unsigned char f : flags) resident += (f & 1) ? page : 0;
  return resident;
}

}  // namespace platform
