#include "array_operations.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "array_item_comparators.h"

namespace {

using EntrySorter = void (*)(uint32_t* first, uint32_t* last, bool descending);

// One sort per element type, so that the comparison inlines into std::sort
// instead of going through a function pointer at every step.
// A NaN compares false with everything, so the comparison is no strict weak
// order and std::sort could run past the range. NaN items go to the end
// first; any order of them is sorted by that comparison, and the rest sorts
// safely.
template <class T>
uint32_t* SetNaNsAside(uint32_t* first, uint32_t* last) {
  return std::partition(first, last, [](uint32_t a) {
    T v = item_compare::Load<T>(a);
    return v == v;
  });
}

template <uint32_t Code>
void SortByCode(uint32_t* first, uint32_t* last, bool descending) {
  constexpr ItemLess less = ArrayItemComparators[Code];
  if constexpr (Code == 1) last = SetNaNsAside<float>(first, last);
  if constexpr (Code == 7) last = SetNaNsAside<double>(first, last);
  if (descending) {
    std::sort(first, last, [](uint32_t a, uint32_t b) { return less(b, a); });
  } else {
    std::sort(first, last, [](uint32_t a, uint32_t b) { return less(a, b); });
  }
}

template <uint32_t... Codes>
constexpr auto MakeSorters(std::integer_sequence<uint32_t, Codes...>) {
  return std::array<EntrySorter, sizeof...(Codes)>{SortByCode<Codes>...};
}

constexpr auto kSorters = MakeSorters(std::make_integer_sequence<uint32_t, kElementTypeCount>{});

bool InTable(const ArrayBlock& block, int32_t pos) { return pos >= 0 && pos < block.Size(); }

}  // namespace

void SetIndexIfBelowSize(const ArrayBlock& block, int32_t pos) {
  if (pos < block.Size()) block.SetIndex(pos);
}

uint32_t ItemAddressAt(const ArrayBlock& block, int32_t pos) {
  return InTable(block, pos) ? block.Entries()[pos] : 0;
}

void SwapEntries(const ArrayBlock& block, int32_t pos1, int32_t pos2) {
  if (pos1 == pos2 || !InTable(block, pos1) || !InTable(block, pos2)) return;
  uint32_t* entries = block.Entries();
  std::swap(entries[pos1], entries[pos2]);
}

void ReverseEntries(const ArrayBlock& block) {
  int32_t size = block.Size();
  if (size <= 0) return;
  uint32_t* entries = block.Entries();
  std::reverse(entries, entries + size);
}

void SortEntries(const ArrayBlock& block, int32_t start, int32_t end, bool descending) {
  uint32_t type = block.Type();
  if (type >= kElementTypeCount || block.ItemSize() < kComparedBytes[type]) return;
  ItemRange range = SelectItemRange(block.Size(), start, end);
  if (range.Count() < 2) return;
  uint32_t* entries = block.Entries();
  kSorters[type](entries + range.first, entries + range.last + 1, descending);
}

void ClearItems(const ArrayBlock& block, int32_t start, int32_t end, CoreStringAllocFn freeString) {
  ItemRange range = SelectItemRange(block.Size(), start, end);
  if (range.Empty()) return;
  const uint32_t* entries = block.Entries();
  if (block.Type() == kStringType) {
    if (!freeString || block.ItemSize() < sizeof(uint32_t)) return;
    for (int32_t i = range.first; i <= range.last; ++i) {
      unsigned char* item = WordToPointer<unsigned char>(entries[i]);
      uint32_t text;
      std::memcpy(&text, item, sizeof text);
      if (text) {
        char* copy = WordToPointer<char>(text);  // the allocator gets a copy of the pointer
        freeString(&copy, 0);
      }
      std::memset(item, 0, sizeof text);
    }
    return;
  }
  uint32_t itemSize = block.ItemSize();
  for (int32_t i = range.first; i <= range.last; ++i) std::memset(WordToPointer<unsigned char>(entries[i]), 0, itemSize);
}
