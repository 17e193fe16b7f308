// Less-than of two items of one element type, given the items' addresses as
// they stand in the item-pointer table.
#pragma once

#include <cstdint>
#include <cstring>

#include <host/word_pointer.h>

using ItemLess = bool (*)(uint32_t item, uint32_t other);

namespace item_compare {

template <class T>
inline T Load(uint32_t item) {
  T value;
  std::memcpy(&value, WordToPointer<const unsigned char>(item), sizeof value);
  return value;
}

}  // namespace item_compare

inline bool LessInt32(uint32_t a, uint32_t b) { return item_compare::Load<int32_t>(a) < item_compare::Load<int32_t>(b); }
// Any comparison with a NaN is false, so a NaN never orders before itself.
inline bool LessFloat(uint32_t a, uint32_t b) { return item_compare::Load<float>(a) < item_compare::Load<float>(b); }
inline bool LessByte(uint32_t a, uint32_t b) { return item_compare::Load<uint8_t>(a) < item_compare::Load<uint8_t>(b); }
inline bool LessWord(uint32_t a, uint32_t b) { return item_compare::Load<uint16_t>(a) < item_compare::Load<uint16_t>(b); }
inline bool LessDword(uint32_t a, uint32_t b) { return item_compare::Load<uint32_t>(a) < item_compare::Load<uint32_t>(b); }
inline bool LessDouble(uint32_t a, uint32_t b) { return item_compare::Load<double>(a) < item_compare::Load<double>(b); }
inline bool LessInt64(uint32_t a, uint32_t b) { return item_compare::Load<int64_t>(a) < item_compare::Load<int64_t>(b); }

// The item holds a runtime string's address or 0. Null orders before every
// string; strings compare bytes as unsigned values, a prefix first.
inline bool LessString(uint32_t a, uint32_t b) {
  uint32_t textA = item_compare::Load<uint32_t>(a);
  uint32_t textB = item_compare::Load<uint32_t>(b);
  if (!textA || !textB) return !textA && textB;
  return std::strcmp(WordToPointer<const char>(textA), WordToPointer<const char>(textB)) < 0;
}

inline constexpr uint32_t kElementTypeCount = 10;
inline constexpr uint32_t kStringType = 2;

// Indexed by element type code.
inline constexpr ItemLess ArrayItemComparators[kElementTypeCount] = {
    LessInt32, LessFloat, LessString, LessByte, LessByte, LessWord, LessDword, LessDouble, LessInt64, LessInt32,
};

// Bytes of an item that its comparison reads, indexed like the comparators.
inline constexpr uint32_t kComparedBytes[kElementTypeCount] = {4, 4, 4, 1, 1, 2, 4, 8, 8, 4};
