// The string allocator behind CoreStringAlloc. Every block it hands out is
// recorded, so tests can see leaks, double frees and frees of foreign blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace runtime {

// What the allocator of word 0 does: size > 0 allocates into *slot (low
// memory), size 0 frees *slot.
void CoreStringAllocImpl(char** slot, uint32_t size);

// The runtime making and dropping strings of its own (a previous result, a
// string item of an array), through the same records.
char* AllocateRuntimeString(const char* text);
void FreeRuntimeString(char* block);

struct StringAllocatorStats {
  size_t allocations = 0;
  size_t frees = 0;         // good frees
  size_t live = 0;          // blocks allocated and not freed
  size_t doubleFrees = 0;   // frees of a block already freed
  size_t foreignFrees = 0;  // frees of an address the allocator never handed out
  size_t nullFrees = 0;     // size 0 with a null slot
};

StringAllocatorStats StringStats();

// Allocations and frees in the order they happened (since the last reset).
struct StringEvent {
  bool allocation = false;  // false: a free (good, double or foreign)
  const void* block = nullptr;
};
const std::vector<StringEvent>& StringEvents();
// Good frees of this block since it was last allocated.
size_t TimesFreed(const void* block);
bool IsLiveString(const void* block);
// Size asked for when this live block was allocated (0 when not live).
uint32_t AllocatedSize(const void* block);
// Clears the counters and events; live blocks stay recorded as live.
void ResetStringCounters();

}  // namespace runtime
