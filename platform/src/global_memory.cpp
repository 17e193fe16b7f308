#include <cstdlib>
#include <cstring>

#include <platform_pages.h>
#include <windows.h>

namespace {
// Smaller blocks mostly lie in pages the heap already holds.
constexpr size_t kPreparedBytes = 65536;
}  // namespace

extern "C" HGLOBAL WINAPI GlobalAlloc(UINT flags, size_t bytes) {
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (flags & GMEM_ZEROINIT) {
    if (bytes >= kPreparedBytes) platform::PreparePagesForWriting(p, bytes);
    std::memset(p, 0, bytes ? bytes : 1);
  }
  return p;
}

extern "C" HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
  std::free(memory);
  return nullptr;
}
