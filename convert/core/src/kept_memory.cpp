#include <convert/kept_memory.h>

#include <cstdint>

// A kept block's bytes are no more its user's than freed heap: the address
// sanitizer is told, so a use after the give is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define ORVEK_KEPT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEK_KEPT_ASAN 1
#endif
#endif
#if defined(ORVEK_KEPT_ASAN)
#include <sanitizer/asan_interface.h>
#define ORVEK_KEPT_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define ORVEK_KEPT_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define ORVEK_KEPT_POISON(at, bytes) ((void)(at), (void)(bytes))
#define ORVEK_KEPT_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace {

// In front of every block handed out: its size, and while kept the next
// kept block of that size. The header keeps the allocator's alignment.
struct alignas(std::max_align_t) Header {
  size_t bytes;
  Header* next;
};

// Blocks of each size kept, newest first.
struct SizeList {
  size_t bytes = 0;
  Header* first = nullptr;
};
constexpr int kSizes = 16;

struct Kept {
  SizeList lists[kSizes];
  int sizeCount = 0;
  size_t bytes = 0;
};
Kept kept;

SizeList* ListFor(size_t bytes) {
  for (int i = 0; i < kept.sizeCount; ++i)
    if (kept.lists[i].bytes == bytes) return &kept.lists[i];
  return nullptr;
}

void* UserBytes(Header* header) { return header + 1; }

void* Take(size_t bytes, bool* failed) {
  if (SizeList* list = ListFor(bytes); list && list->first) {
    Header* header = list->first;
    ORVEK_KEPT_UNPOISON(header, sizeof(Header) + bytes);
    list->first = header->next;
    kept.bytes -= sizeof(Header) + bytes;
    return UserBytes(header);
  }
  *failed = bytes > SIZE_MAX - sizeof(Header);
  if (*failed) return nullptr;
  auto* header = static_cast<Header*>(::operator new(sizeof(Header) + bytes, std::nothrow));
  *failed = header == nullptr;
  if (*failed) return nullptr;
  header->bytes = bytes;
  return UserBytes(header);
}

// When the library goes.
[[gnu::destructor]] void ReleaseAtUnload() { ReleaseKeptMemory(); }

}  // namespace

void* TakeKeptMemory(size_t bytes) {
  bool failed = false;
  void* block = Take(bytes, &failed);
  if (failed) throw std::bad_alloc();
  return block;
}

void* TakeKeptMemory(size_t bytes, const std::nothrow_t&) noexcept {
  bool failed = false;
  return Take(bytes, &failed);
}

void GiveKeptMemory(void* block) noexcept {
  if (!block) return;
  Header* header = static_cast<Header*>(block) - 1;
  const size_t bytes = header->bytes;
  const bool fits = bytes <= kKeptMemoryBytes - sizeof(Header) && kept.bytes <= kKeptMemoryBytes - sizeof(Header) - bytes;
  SizeList* list = fits ? ListFor(bytes) : nullptr;
  // A size new to the lists takes a free slot, or one whose blocks are all
  // taken.
  for (int i = 0; fits && !list && i < kSizes; ++i) {
    if (i == kept.sizeCount) ++kept.sizeCount;
    if (kept.lists[i].first == nullptr) {
      list = &kept.lists[i];
      list->bytes = bytes;
    }
  }
  if (!list) {
    ::operator delete(header);
    return;
  }
  header->next = list->first;
  list->first = header;
  kept.bytes += sizeof(Header) + bytes;
  ORVEK_KEPT_POISON(header, sizeof(Header) + bytes);
}

size_t KeptMemoryBytes() { return kept.bytes; }

void ReleaseKeptMemory() {
  for (int i = 0; i < kept.sizeCount; ++i) {
    SizeList& list = kept.lists[i];
    while (Header* header = list.first) {
      ORVEK_KEPT_UNPOISON(header, sizeof(Header) + list.bytes);
      list.first = header->next;
      ::operator delete(header);
    }
  }
  kept = Kept{};
}
