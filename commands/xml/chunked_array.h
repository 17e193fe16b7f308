// A growable array that never moves what it holds: it grows by adding a
// block twice the size of the last one, so growth copies no element and
// element i is found in constant time from the bit width of its position.
// Its blocks come from a memory manager when it is given one (a load's
// budget, so that what it holds counts against the load's bound).
#pragma once

#include <bit>
#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

#include <xercesc/framework/MemoryManager.hpp>

template <class T>
class ChunkedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "elements are copied into raw blocks and never destroyed");

 public:
  ChunkedArray() = default;
  explicit ChunkedArray(xercesc::MemoryManager* manager) : manager(manager) {}
  ~ChunkedArray() { clear(); }
  ChunkedArray(const ChunkedArray&) = delete;
  ChunkedArray& operator=(const ChunkedArray&) = delete;

  size_t size() const { return count; }
  bool empty() const { return count == 0; }

  T& operator[](size_t i) { return At(i); }
  const T& operator[](size_t i) const { return const_cast<ChunkedArray*>(this)->At(i); }
  T& back() { return At(count - 1); }

  // A block that cannot be had throws (the manager's exception, or
  // std::bad_alloc without one) and leaves the array as it was.
  void push_back(const T& value) {
    size_t block = BlockOf(count);
    if (block == blocks.size()) {
      blocks.reserve(block + 1);
      blocks.push_back(Allocate(BlockSize(block) * sizeof(T)));
    }
    ::new (static_cast<void*>(&At(count))) T(value);
    ++count;
  }
  // Drops the last elements; their blocks stay for the next pushes.
  void truncate(size_t newCount) {
    if (newCount < count) count = newCount;
  }
  void clear() {
    for (T* block : blocks) Release(block);
    blocks.clear();
    count = 0;
  }

 private:
  static constexpr unsigned kFirstBits = 4;  // the first block holds 16
  static size_t BlockSize(size_t block) { return size_t{1} << (block + kFirstBits); }
  static size_t BlockOf(size_t i) {
    return static_cast<size_t>(std::bit_width((i >> kFirstBits) + 1)) - 1;
  }
  T& At(size_t i) {
    size_t block = BlockOf(i);
    return blocks[block][i - (BlockSize(block) - (size_t{1} << kFirstBits))];
  }
  T* Allocate(size_t bytes) {
    return static_cast<T*>(manager ? manager->allocate(bytes) : ::operator new(bytes));
  }
  void Release(T* block) {
    if (manager) {
      manager->deallocate(block);
    } else {
      ::operator delete(block);
    }
  }

  xercesc::MemoryManager* manager = nullptr;
  std::vector<T*> blocks;
  size_t count = 0;
};
