/*
 * Implements the string allocator that the core block points to: a nonzero size allocates low
 * memory into *slot, and a zero size frees *slot. Every block is recorded by address with its
 * size, liveness and free count. Each call is logged as an event and counted in the stats, so
 * null, foreign and double frees are counted and reported instead of reaching the heap. Freed
 * blocks wait in a quarantine of up to 65536 entries before LowFree. AllocateRuntimeString and
 * FreeRuntimeString wrap the allocator, and the query functions read the records.
 */
#include <runtime/runtime_strings.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <unordered_map>

#include <platform_low_memory.h>

namespace runtime {
namespace {

struct Record {
  uint32_t size = 0;
  bool live = false;
  // Counts successful frees of this address; a double free is not counted here.
  size_t frees = 0;
};

struct Records {
  std::unordered_map<uintptr_t, Record> blocks;
  StringAllocatorStats stats;
  std::vector<StringEvent> events;
  // Freed blocks wait here before the heap may hand them out again, so that
  // a block's record (and a second free of it) stays its own for a while.
  std::deque<char*> quarantine;
};

constexpr size_t kQuarantineBlocks = 65536;

Records& TheRecords() {
  static Records* records = new Records;  // outlives every plug-in's unload
  return *records;
}

}  // namespace

void CoreStringAllocImpl(char** slot, uint32_t size) {
  if (!slot) return;
  Records& r = TheRecords();
  if (size > 0) {
    char* block = static_cast<char*>(platform::LowAllocate(size));
    *slot = block;
    // A failed allocation leaves null in the slot and records nothing.
    if (!block) return;
    r.events.push_back(StringEvent{true, block});
    Record& rec = r.blocks[reinterpret_cast<uintptr_t>(block)];
    // Replaces any earlier record at this address, such as one whose block left the quarantine and
    // was handed out again, and resets frees to 0.
    rec = Record{size, true, 0};
    ++r.stats.allocations;
    ++r.stats.live;
    return;
  }
  char* block = *slot;
  if (!block) {
    ++r.stats.nullFrees;
    return;
  }
  r.events.push_back(StringEvent{false, block});
  auto it = r.blocks.find(reinterpret_cast<uintptr_t>(block));
  if (it == r.blocks.end()) {
    ++r.stats.foreignFrees;
    std::fprintf(stderr, "runtime: free of a block the string allocator never made (%p)\n", static_cast<void*>(block));
    return;
  }
  if (!it->second.live) {
    ++r.stats.doubleFrees;
    std::fprintf(stderr, "runtime: string block %p freed twice\n", static_cast<void*>(block));
    return;
  }
  it->second.live = false;
  ++it->second.frees;
  ++r.stats.frees;
  --r.stats.live;
  r.quarantine.push_back(block);
  // Once more than kQuarantineBlocks are waiting, only the oldest block goes back to the heap. Its
  // record stays, marked not live.
  if (r.quarantine.size() > kQuarantineBlocks) {
    char* oldest = r.quarantine.front();
    r.quarantine.pop_front();
    platform::LowFree(oldest);
  }
}

char* AllocateRuntimeString(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  char* slot = nullptr;
  // One extra byte is allocated for the terminator, so a null text gives a one-byte empty string.
  CoreStringAllocImpl(&slot, static_cast<uint32_t>(n + 1));
  if (slot) std::memcpy(slot, text ? text : "", n + 1);
  return slot;
}

void FreeRuntimeString(char* block) {
  if (block) CoreStringAllocImpl(&block, 0);
}

StringAllocatorStats StringStats() { return TheRecords().stats; }

const std::vector<StringEvent>& StringEvents() { return TheRecords().events; }

size_t TimesFreed(const void* block) {
  auto& blocks = TheRecords().blocks;
  auto it = blocks.find(reinterpret_cast<uintptr_t>(block));
  return it == blocks.end() ? 0 : it->second.frees;
}

bool IsLiveString(const void* block) {
  auto& blocks = TheRecords().blocks;
  auto it = blocks.find(reinterpret_cast<uintptr_t>(block));
  return it != blocks.end() && it->second.live;
}

uint32_t AllocatedSize(const void* block) {
  auto& blocks = TheRecords().blocks;
  auto it = blocks.find(reinterpret_cast<uintptr_t>(block));
  return it != blocks.end() && it->second.live ? it->second.size : 0;
}

void ResetStringCounters() {
  Records& r = TheRecords();
  size_t live = r.stats.live;
  // live is carried over because those blocks still exist; every other counter and the event log
  // start again from zero.
  r.stats = StringAllocatorStats{};
  r.stats.live = live;
  r.events.clear();
}

}  // namespace runtime
