// A growable array that never moves what it holds: it grows by adding a
// block twice the size of the last one, so growth copies no element and
// element i is found in constant time from the bit width of its position.
#pragma once

#include <bit>
#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class ChunkedArray {
 public:
  size_t size() const { return count; }
  bool empty() const { return count == 0; }

  T& operator[](size_t i) { return At(i); }
  const T& operator[](size_t i) const { return const_cast<ChunkedArray*>(this)->At(i); }
  T& back() { return At(count - 1); }

  void push_back(const T& value) {
    size_t block = BlockOf(count);
    if (block == blocks.size()) blocks.emplace_back(new T[BlockSize(block)]);
    At(count) = value;
    ++count;
  }
  // Drops the last elements; their blocks stay for the next pushes.
  void truncate(size_t newCount) {
    if (newCount < count) count = newCount;
  }
  void clear() {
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

  std::vector<std::unique_ptr<T[]>> blocks;
  size_t count = 0;
};
