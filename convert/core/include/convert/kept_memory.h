// Memory kept from one conversion for the next. A converter held loaded, as
// the runtime holds it, makes blocks of the same sizes on every conversion:
// a frame and a mesh per MDL strip (hundreds per model), the block it hands
// out, and the MDL reader's file buffer and strip arrays. Fresh ones cost the
// allocator's slow paths and new pages each time (bench/convert,
// multiple_roots.mdl of 57 strips: 64 us with the records and the block kept,
// 68 us without; man.mdl 26 and 28 us; alpha_test.mdl, a file of 264 KB,
// 219 us with its file buffer and strip arrays made afresh, 174 us kept). At
// most kKeptMemoryBytes stay kept, in blocks of a few sizes; what does not fit
// goes back at once. One conversion runs at a time per library, as the
// converters' state assumes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

inline constexpr size_t kKeptMemoryBytes = size_t{1} << 20;

// A block of bytes: a kept one of that size, else a new one. The first form
// throws std::bad_alloc as operator new does; the second returns null.
void* TakeKeptMemory(size_t bytes);
void* TakeKeptMemory(size_t bytes, const std::nothrow_t&) noexcept;
// Keeps the block (from TakeKeptMemory; null is ignored) for a later Take of
// its size while the bound allows, else frees it.
void GiveKeptMemory(void* block) noexcept;
// The bytes kept now, headers included.
size_t KeptMemoryBytes();
// Frees every kept block; the library does so when it unloads.
void ReleaseKeptMemory();

// Frees a block from TakeKeptMemory by giving it back (std::unique_ptr).
struct KeptMemoryDeleter {
  void operator()(void* block) const noexcept { GiveKeptMemory(block); }
};

// A std::vector's memory from the kept blocks: a vector reserved to the same
// size on every conversion gets the block of the last one.
template <class T>
struct KeptMemoryAllocator {
  using value_type = T;
  KeptMemoryAllocator() = default;
  template <class U>
  KeptMemoryAllocator(const KeptMemoryAllocator<U>&) noexcept {}
  T* allocate(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(TakeKeptMemory(count * sizeof(T)));
  }
  void deallocate(T* block, size_t) noexcept { GiveKeptMemory(block); }
  template <class U>
  bool operator==(const KeptMemoryAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using KeptVector = std::vector<T, KeptMemoryAllocator<T>>;
