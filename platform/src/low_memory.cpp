#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include <platform_low_memory.h>

namespace {

constexpr size_t kArenaBytes = size_t{1} << 30;  // reserved, committed on touch
constexpr size_t kAlign = 16;
constexpr size_t kSmallLimit = 4096;

struct Arena {
  unsigned char* base = nullptr;
  size_t capacity = 0;
  size_t used = 0;
  std::map<uintptr_t, size_t> sizes;                    // live block -> rounded size
  std::map<size_t, std::vector<unsigned char*>> freed;  // rounded size -> reusable blocks
};

// The largest arena from first bytes down to 16 MiB that the system grants.
void MapLargestGranted(Arena* a, size_t first, int flags) {
  for (size_t bytes = first; bytes >= (size_t{1} << 24) && !a->base; bytes /= 2) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (p != MAP_FAILED) {
      a->base = static_cast<unsigned char*>(p);
      a->capacity = bytes;
    }
  }
}

Arena& TheArena() {
  static Arena* arena = [] {
    auto* a = new Arena;
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
    // In a 32-bit process every address fits a word.
    if constexpr (sizeof(void*) == 4) {
      MapLargestGranted(a, kArenaBytes, flags);
      return a;
    }
    // Below 2 GiB: the kernel's MAP_32BIT window is only 1 GiB wide, and a
    // sanitized process keeps its shadow memory above 2 GiB.
    for (uintptr_t hint : {uintptr_t{0x10000000}, uintptr_t{0x20000000}, uintptr_t{0x08000000}}) {
      void* p = mmap(reinterpret_cast<void*>(hint), kArenaBytes, PROT_READ | PROT_WRITE, flags | MAP_FIXED_NOREPLACE,
                     -1, 0);
      if (p == MAP_FAILED) continue;
      if (reinterpret_cast<uintptr_t>(p) + kArenaBytes > 0x80000000u) {  // an old kernel ignored the flag
        munmap(p, kArenaBytes);
        continue;
      }
      a->base = static_cast<unsigned char*>(p);
      a->capacity = kArenaBytes;
      return a;
    }
    MapLargestGranted(a, kArenaBytes / 2, flags | MAP_32BIT);
    return a;
  }();
  return *arena;
}

size_t Round(size_t n) {
  if (n == 0) n = 1;
  if (n <= kSmallLimit) {
    size_t r = kAlign;
    while (r < n) r <<= 1;  // power-of-two classes keep the free lists few
    return r;
  }
  return (n + 4095) & ~size_t{4095};
}

}  // namespace

namespace platform {

void* LowAllocate(size_t bytes) {
  Arena& a = TheArena();
  if (!a.base) return nullptr;
  size_t size = Round(bytes);
  unsigned char* p = nullptr;
  auto it = a.freed.find(size);
  if (it != a.freed.end() && !it->second.empty()) {
    p = it->second.back();
    it->second.pop_back();
  } else {
    if (size > a.capacity - a.used) return nullptr;
    p = a.base + a.used;
    a.used += size;
  }
  std::memset(p, 0, size);
  a.sizes[reinterpret_cast<uintptr_t>(p)] = size;
  return p;
}

void LowFree(void* p) {
  if (!p) return;
  Arena& a = TheArena();
  auto it = a.sizes.find(reinterpret_cast<uintptr_t>(p));
  if (it == a.sizes.end()) return;  // not ours: the caller's records report it
  a.freed[it->second].push_back(static_cast<unsigned char*>(p));
  a.sizes.erase(it);
}

void* MakeLowThunk(void* target) {
  if constexpr (sizeof(void*) == 4) return target;  // fits a word as it is
  void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (page == MAP_FAILED) return nullptr;
  // movabs rax, target; jmp rax
  unsigned char code[12] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xE0};
  uint64_t address = reinterpret_cast<uint64_t>(target);
  std::memcpy(code + 2, &address, sizeof address);
  std::memcpy(page, code, sizeof code);
  if (mprotect(page, 4096, PROT_READ | PROT_EXEC) != 0) {
    munmap(page, 4096);
    return nullptr;
  }
  return page;
}

}  // namespace platform
