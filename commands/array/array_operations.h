// The array commands' work on one block. Reordering moves only the 32-bit
// entries of the item-pointer table; clearing changes the items' bytes.
#pragma once

#include <cstdint>

#include <host/core_data.h>

#include "array_block.h"
#include "item_range.h"

// index = pos when pos < size (signed: negative positions are stored too).
void SetIndexIfBelowSize(const ArrayBlock& block, int32_t pos);

// Table entry pos, or 0 when pos lies outside 0 to size-1.
uint32_t ItemAddressAt(const ArrayBlock& block, int32_t pos);

// Exchanges two entries when both lie in 0 to size-1 and differ.
void SwapEntries(const ArrayBlock& block, int32_t pos1, int32_t pos2);

// Reverses all size entries (nothing for a size of 0 or less).
void ReverseEntries(const ArrayBlock& block);

// Sorts the entries of Start to End by the element type's less-than,
// ascending or descending. An element type code outside 0 to 9, or items
// smaller than the bytes their comparison reads, leave the table unchanged.
void SortEntries(const ArrayBlock& block, int32_t start, int32_t end, bool descending);

// Clears the items of Start to End. String items are freed through
// freeString (CoreStringAlloc) and set to null; without an allocator a
// string array is left as it is, since nulling its items would lose the
// strings. Items of other types get itemSize zero bytes.
void ClearItems(const ArrayBlock& block, int32_t start, int32_t end, CoreStringAllocFn freeString);
