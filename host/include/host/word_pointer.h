// The runtime's boundary carries addresses in 32-bit words. This is the one
// place that turns such a word into a pointer and back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

template <class T = void>
inline T* WordToPointer(uint32_t word) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(word));
}

inline bool PointerFitsWord(const void* p) { return reinterpret_cast<uintptr_t>(p) <= 0xFFFFFFFFu; }

// An address that does not fit a word means the runtime handed out memory
// outside the low 4 GiB: a broken promise of the boundary, not bad input.
inline uint32_t PointerToWord(const void* p) {
  if (!PointerFitsWord(p)) {
    std::fprintf(stderr, "address %p does not fit a 32-bit word\n", p);
    std::abort();
  }
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
