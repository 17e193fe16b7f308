/*
 * Caps the bytes one parse holds. LoadMemoryBound turns a file size into a limit and Arm sets it.
 * The Xerces allocate and deallocate overrides keep an exact per-block count in sizes and refuse
 * with OutOfMemoryException past the limit. Freed mid-size blocks may be parked as spares and
 * reused for an exact-size request. The destructor frees every block still held or parked.
 */
#include "load_memory_budget.h"

#include <algorithm>
#include <new>

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

using namespace xercesc;

uint64_t LoadMemoryBound(uint64_t fileSize) {
  // A 1 MB file gives 128 MB, which lies between the 64 MB floor and the 512 MB ceiling; a 100 KB
  // file gives 12.5 MB, which is raised to 64 MB.
  uint64_t scaled = fileSize > UINT64_MAX / kLoadMemoryPerFileByte ? UINT64_MAX : fileSize * kLoadMemoryPerFileByte;
  return std::min(kLoadMemoryCeiling, std::max(kLoadMemoryFloor, scaled));
}

void LoadMemoryBudget::Arm(uint64_t newLimit) {
  limit = newLimit;
  armed = true;
  exceeded = false;
}

MemoryManager* LoadMemoryBudget::getExceptionMemoryManager() { return XMLPlatformUtils::fgMemoryManager; }

void* LoadMemoryBudget::allocate(XMLSize_t size) {
  // The check is written as held > limit - size so that held + size cannot overflow.
  if (armed && (size > limit || held > limit - size)) {
    // Once is enough: the library lets this exception through every frame,
    // and what it frees or allocates while unwinding must not throw again.
    armed = false;
    exceeded = true;
    throw OutOfMemoryException();
  }
  void* block = nullptr;
  for (size_t i = 0; i < spareCount; ++i) {
    if (spares[i].size == size) {
      block = spares[i].block;
      spares[i] = spares[--spareCount];
      break;
    }
  }
  if (!block) block = ::operator new(size, std::nothrow);
  if (!block) throw OutOfMemoryException();
  try {
    sizes.emplace(block, size);
  } catch (...) {
    ::operator delete(block);
    throw OutOfMemoryException();
  }
  held += size;
  return block;
}

void LoadMemoryBudget::deallocate(void* p) {
  if (!p) return;
  auto found = sizes.find(p);
  if (found != sizes.end()) {
    const uint64_t size = found->second;
    held -= size;
    sizes.erase(found);
    if (size >= kSpareMinBytes && size <= kSpareMaxBytes && spareCount < kSpareBlocks) {
      spares[spareCount++] = Spare{p, size};
      return;
    }
  }
  ::operator delete(p);
}

LoadMemoryBudget::~LoadMemoryBudget() {
  for (const auto& [block, size] : sizes) ::operator delete(block);
  for (size_t i = 0; i < spareCount; ++i) ::operator delete(spares[i].block);
}
