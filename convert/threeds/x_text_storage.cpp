#include "x_text_storage.h"

#include <windows.h>

#if defined(__SANITIZE_ADDRESS__)
#define X_TEXT_POISONS_TAIL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define X_TEXT_POISONS_TAIL 1
#endif
#endif
#ifdef X_TEXT_POISONS_TAIL
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The pages' rest past the capacity is no more the text's than the heap
// beyond an allocation: the address sanitizer is told so.
constexpr size_t kTailBytes = 4096 - kXTextCapacity % 4096;
void MarkTail(char* base, bool usable) {
#ifdef X_TEXT_POISONS_TAIL
  if (usable) {
    ASAN_UNPOISON_MEMORY_REGION(base + kXTextCapacity, kTailBytes);
  } else {
    ASAN_POISON_MEMORY_REGION(base + kXTextCapacity, kTailBytes);
  }
#else
  (void)base;
  (void)usable;
#endif
}

void Release(char* base) {
  MarkTail(base, true);
  VirtualFree(base, 0, MEM_RELEASE);
}

struct Region {
  char* base = nullptr;
  size_t presentBytes = 0;
  bool out = false;
  // A region still lent when the library unloads is left to the process.
  ~Region() {
    if (base != nullptr && !out) Release(base);
  }
};

Region region;

}  // namespace

XTextStorage TakeXTextStorage() {
  if (!region.out && region.base == nullptr) {
    region.base = static_cast<char*>(VirtualAlloc(nullptr, kXTextCapacity, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    region.presentBytes = 0;
    if (region.base != nullptr) MarkTail(region.base, false);
  }
  if (!region.out && region.base != nullptr) {
    region.out = true;
    return XTextStorage{region.base, region.presentBytes, true};
  }
  return XTextStorage{new char[kXTextCapacity], 0, false};
}

void GiveBackXTextStorage(const XTextStorage& storage, size_t usedBytes) {
  if (!storage.lent) {
    delete[] storage.text;
    return;
  }
  region.out = false;
  if (usedBytes <= kXTextKeptBytes) {
    if (usedBytes > region.presentBytes) region.presentBytes = usedBytes;
    return;
  }
  region.presentBytes = kXTextKeptBytes;
  // The pages past the kept ones go back to the system and are committed
  // again as new zero pages; where that fails the region goes whole.
  char* past = region.base + kXTextKeptBytes;
  const size_t bytes = usedBytes - kXTextKeptBytes;
  if (!VirtualFree(past, bytes, MEM_DECOMMIT) || VirtualAlloc(past, bytes, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    Release(region.base);
    region.base = nullptr;
    region.presentBytes = 0;
  }
}
