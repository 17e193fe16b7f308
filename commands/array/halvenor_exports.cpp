// Halvenor's exports: the array commands over the runtime's array blocks.
// Both command forms reach the same export: "H" passes the array variable's
// value, "D" the pointer the program holds; either way the function receives
// the item-pointer table's address as a 32-bit word.
#include <cstdint>

#include <host/core_data.h>
#include <host/export.h>
#include <host/host_library.h>
#include <host/lazy_host_function.h>
#include <host/lifecycle.h>
#include <host/received_core_data.h>

#include "array_block.h"
#include "array_operations.h"
#include "item_range.h"

// A command's whole-array and range forms are two exports with C names of
// their own (ClearArray, ClearArrayRange); the export list gives each its
// decorated name.
ORVEK_EXPORT int32_t GetArraySize(uint32_t array);
ORVEK_EXPORT int32_t GetArrayItemSize(uint32_t array);
ORVEK_EXPORT int32_t GetArrayType(uint32_t array);
ORVEK_EXPORT int32_t GetArrayIndex(uint32_t array);
ORVEK_EXPORT void SetArrayIndex(uint32_t array, int32_t pos);
ORVEK_EXPORT uint32_t GetArrayItemPtr(uint32_t array, int32_t pos);
ORVEK_EXPORT void SwapArrayItems(uint32_t array, int32_t pos1, int32_t pos2);
ORVEK_EXPORT void ReverseArray(uint32_t array);
ORVEK_EXPORT void ClearArray(uint32_t array);
ORVEK_EXPORT void ClearArrayRange(uint32_t array, int32_t start, int32_t end);
ORVEK_EXPORT void SortArray(uint32_t array);
ORVEK_EXPORT void SortArrayRange(uint32_t array, int32_t start, int32_t end);
ORVEK_EXPORT void ReverseSortArray(uint32_t array);
ORVEK_EXPORT void ReverseSortArrayRange(uint32_t array, int32_t start, int32_t end);
ORVEK_EXPORT uint32_t GetArrayPtr(uint32_t array);
ORVEK_EXPORT uint32_t LinkArrayToPtr(uint32_t array, uint32_t arrayPointer);
ORVEK_EXPORT uint32_t UnlinkArray(uint32_t array);

namespace {

// Loaded at library load, released at unload; defined before the binding
// that reads it.
HostLibrary CoreLibrary("Core");
LazyHostFunction<uint32_t(uint32_t)> UnDimDD(HostModuleSource::FromLibrary(CoreLibrary), "?UnDimDD@@YAKK@Z");

// Getters give 0 for a word that cannot be an array block.
template <class Read>
int32_t ReadHeader(uint32_t array, Read read) {
  auto block = ArrayBlock::At(array);
  return block ? read(*block) : 0;
}

CoreStringAllocFn ReceivedStringAllocator() {
  void* core = GetCoreData();
  return core ? CoreStringAllocator(core) : nullptr;
}

}  // namespace

int32_t GetArraySize(uint32_t array) {
  return ReadHeader(array, [](const ArrayBlock& b) { return b.Size(); });
}

int32_t GetArrayItemSize(uint32_t array) {
  return ReadHeader(array, [](const ArrayBlock& b) { return static_cast<int32_t>(b.ItemSize()); });
}

int32_t GetArrayType(uint32_t array) {
  return ReadHeader(array, [](const ArrayBlock& b) { return static_cast<int32_t>(b.Type()); });
}

int32_t GetArrayIndex(uint32_t array) {
  return ReadHeader(array, [](const ArrayBlock& b) { return b.Index(); });
}

void SetArrayIndex(uint32_t array, int32_t pos) {
  if (auto block = ArrayBlock::At(array)) SetIndexIfBelowSize(*block, pos);
}

uint32_t GetArrayItemPtr(uint32_t array, int32_t pos) {
  auto block = ArrayBlock::At(array);
  return block ? ItemAddressAt(*block, pos) : 0;
}

void SwapArrayItems(uint32_t array, int32_t pos1, int32_t pos2) {
  if (auto block = ArrayBlock::At(array)) SwapEntries(*block, pos1, pos2);
}

void ReverseArray(uint32_t array) {
  if (auto block = ArrayBlock::At(array)) ReverseEntries(*block);
}

void ClearArray(uint32_t array) { ClearArrayRange(array, kWholeStart, kWholeEnd); }

void ClearArrayRange(uint32_t array, int32_t start, int32_t end) {
  if (auto block = ArrayBlock::At(array)) ClearItems(*block, start, end, ReceivedStringAllocator());
}

void SortArray(uint32_t array) { SortArrayRange(array, kWholeStart, kWholeEnd); }

void SortArrayRange(uint32_t array, int32_t start, int32_t end) {
  if (auto block = ArrayBlock::At(array)) SortEntries(*block, start, end, false);
}

void ReverseSortArray(uint32_t array) { ReverseSortArrayRange(array, kWholeStart, kWholeEnd); }

void ReverseSortArrayRange(uint32_t array, int32_t start, int32_t end) {
  if (auto block = ArrayBlock::At(array)) SortEntries(*block, start, end, true);
}

uint32_t GetArrayPtr(uint32_t array) { return array; }

// The runtime stores the result into the array variable ("*"). The old
// block goes back to the runtime unless the variable held none (0, or a
// small number that is no address) or already held this block.
uint32_t LinkArrayToPtr(uint32_t array, uint32_t arrayPointer) {
  UnDimDD.Bind();
  if (ArrayBlock::MayBeArrayAddress(array) && array != arrayPointer) UnDimDD(array);
  return arrayPointer;
}

// The variable lets go of its block without releasing it.
uint32_t UnlinkArray(uint32_t) { return 0; }

void ReceiveCoreDataPtr(void* coreData) { StoreCoreData(coreData); }
