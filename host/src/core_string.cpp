/*
 * Makes and frees runtime strings through the allocator of the core data block: a nonzero size
 * allocates into the slot it is handed, size 0 frees the pointer in it.
 */
#include <host/core_string.h>

#include <cstring>

char* MakeCoreString(const char* text) {
  void* core = GetCoreData();
  if (!core || !text) return nullptr;
  CoreStringAllocFn alloc = CoreStringAllocator(core);
  if (!alloc) return nullptr;
  size_t length = std::strlen(text);
  char* slot = nullptr;
  // The size counts the terminator, so "hello" asks for 6 bytes; a failed allocation leaves slot
  // null, which is returned as is.
  alloc(&slot, static_cast<uint32_t>(length + 1));
  if (slot) std::memcpy(slot, text, length + 1);
  return slot;
}

void FreeCoreString(char* runtimeString) {
  void* core = GetCoreData();
  if (!runtimeString || !core) return;
  CoreStringAllocFn alloc = CoreStringAllocator(core);
  if (!alloc) return;
  char* copy = runtimeString;  // the allocator is handed a local copy of the pointer
  alloc(&copy, 0);
}

char* ReturnCoreString(char* oldString, const char* text) {
  // The free comes before the allocation; a null oldString frees nothing, and a null text still
  // frees oldString.
  FreeCoreString(oldString);
  return MakeCoreString(text);
}
