// The runtime's array block seen from its item-pointer table: the four
// header words lie directly in front of the table (ArrayHeader).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include <host/word_pointer.h>

// Byte offsets of the header words from the header's start, which lies
// kBytes before the table.
struct ArrayHeader {
  static constexpr uint32_t kBytes = 16;
  static constexpr uint32_t kSize = 0;      // signed item count
  static constexpr uint32_t kItemSize = 4;  // bytes per item
  static constexpr uint32_t kType = 8;      // element type code
  static constexpr uint32_t kIndex = 12;    // the array's current index
};

// The lowest 64 KiB of the address space are never mapped, here or on
// Windows: a word there is a small number, not an array's address.
inline constexpr uint32_t kLowestArrayAddress = 0x10000;

// The header as the runtime lays it out: four 32-bit words, then the table of
// 32-bit item addresses (in the Windows build, the addresses themselves).
struct ArrayHeaderWords {
  int32_t size;
  uint32_t itemSize;
  uint32_t type;
  int32_t index;
};
static_assert(offsetof(ArrayHeaderWords, size) == ArrayHeader::kSize);
static_assert(offsetof(ArrayHeaderWords, itemSize) == ArrayHeader::kItemSize);
static_assert(offsetof(ArrayHeaderWords, type) == ArrayHeader::kType);
static_assert(offsetof(ArrayHeaderWords, index) == ArrayHeader::kIndex);
static_assert(sizeof(ArrayHeaderWords) == ArrayHeader::kBytes);
#if defined(_WIN32)
static_assert(sizeof(void*) == sizeof(uint32_t), "item-pointer table entries are addresses");
#endif

class ArrayBlock {
 public:
  // The block whose table starts at this word. A variable without an array
  // (0), and words that cannot be a table (their header would start in the
  // lowest 64 KiB, or the entries would not be 32-bit aligned), give nullopt.
  static std::optional<ArrayBlock> At(uint32_t array) {
    if (!MayBeArrayAddress(array) || array % 4 != 0) return std::nullopt;
    return ArrayBlock(array);
  }

  int32_t Size() const { return static_cast<int32_t>(HeaderWord(ArrayHeader::kSize)); }
  uint32_t ItemSize() const { return HeaderWord(ArrayHeader::kItemSize); }
  uint32_t Type() const { return HeaderWord(ArrayHeader::kType); }
  int32_t Index() const { return static_cast<int32_t>(HeaderWord(ArrayHeader::kIndex)); }
  void SetIndex(int32_t index) const {
    uint32_t word = static_cast<uint32_t>(index);
    std::memcpy(Header() + ArrayHeader::kIndex, &word, sizeof word);
  }

  // False for 0 and for every word whose header would lie in the unmapped
  // lowest 64 KiB.
  static bool MayBeArrayAddress(uint32_t array) { return array >= kLowestArrayAddress + ArrayHeader::kBytes; }

  // The item-pointer table: Size() entries, each an item's address.
  uint32_t* Entries() const { return WordToPointer<uint32_t>(array_); }

 private:
  explicit ArrayBlock(uint32_t array) : array_(array) {}
  unsigned char* Header() const { return WordToPointer<unsigned char>(array_ - ArrayHeader::kBytes); }
  uint32_t HeaderWord(uint32_t offset) const {
    uint32_t word;
    std::memcpy(&word, Header() + offset, sizeof word);
    return word;
  }

  uint32_t array_;
};
