/*
 * Backs GlobalAlloc and GlobalFree with malloc and free; a zero-byte request still gets one byte,
 * zeroed under GMEM_ZEROINIT.
 */
#include <cstdlib>
#include <cstring>

#include <windows.h>

extern "C" HGLOBAL WINAPI GlobalAlloc(UINT flags, size_t bytes) {
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (flags & GMEM_ZEROINIT) std::memset(p, 0, bytes ? bytes : 1);
  return p;
}

extern "C" HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
  std::free(memory);
  return nullptr;
}
