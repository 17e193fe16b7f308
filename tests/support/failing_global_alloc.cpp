// The layer's GlobalAlloc and GlobalFree for a test program whose converter
// code is linked into it: counted and failed with operator new
// (allocation_counter.h). Link it beside allocation_counter.cpp.
#include <cstring>

#include <windows.h>

#include "allocation_counter.h"

extern "C" HGLOBAL WINAPI GlobalAlloc(UINT flags, size_t bytes) {
  void* p = allocation_counter::AllocateCounted(bytes ? bytes : 1);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (flags & GMEM_ZEROINIT) std::memset(p, 0, bytes ? bytes : 1);
  return p;
}

extern "C" HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
  allocation_counter::FreeCounted(memory);
  return nullptr;
}
