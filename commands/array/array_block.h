// The runtime's array block seen from its item-pointer table: the four
// header words lie directly in front of the table (ArrayHeader).
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include <host/word_pointer.h>

namespace array_header {
inline constexpr uint32_t kBytes = 16;
inline constexpr uint32_t kSize = 0;      // signed item count
inline constexpr uint32_t kItemSize = 4;  // bytes per item
inline constexpr uint32_t kType = 8;      // element type code
inline constexpr uint32_t kIndex = 12;    // the array's current index
}  // namespace array_header

class ArrayBlock {
 public:
  // The block whose table starts at this word. A variable without an array
  // (0), and words that cannot be a table (their header would start below
  // address 0, or the entries would not be 32-bit aligned), give nullopt.
  static std::optional<ArrayBlock> At(uint32_t array) {
    if (array < array_header::kBytes || array % 4 != 0) return std::nullopt;
    return ArrayBlock(array);
  }

  int32_t Size() const { return static_cast<int32_t>(HeaderWord(array_header::kSize)); }
  uint32_t ItemSize() const { return HeaderWord(array_header::kItemSize); }
  uint32_t Type() const { return HeaderWord(array_header::kType); }
  int32_t Index() const { return static_cast<int32_t>(HeaderWord(array_header::kIndex)); }
  void SetIndex(int32_t index) const {
    uint32_t word = static_cast<uint32_t>(index);
    std::memcpy(Header() + array_header::kIndex, &word, sizeof word);
  }

  // The item-pointer table: Size() entries, each an item's address.
  uint32_t* Entries() const { return WordToPointer<uint32_t>(array_); }

 private:
  explicit ArrayBlock(uint32_t array) : array_(array) {}
  unsigned char* Header() const { return WordToPointer<unsigned char>(array_ - array_header::kBytes); }
  uint32_t HeaderWord(uint32_t offset) const {
    uint32_t word;
    std::memcpy(&word, Header() + offset, sizeof word);
    return word;
  }

  uint32_t array_;
};
