/*
 * Builds one block of low memory that the runtime's libraries share, and lets callers write into
 * fixed offsets of it. Before any other use, the block's allocator word is set to a 32-bit pointer
 * to a low-memory thunk for CoreStringAllocImpl. Every setter goes through CoreBlock, so the block
 * exists before any write.
 */
#include <runtime/core_block.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <host/core_data.h>
#include <host/word_pointer.h>
#include <platform_low_memory.h>
#include <runtime/runtime_strings.h>

namespace runtime {
namespace {

unsigned char* MakeBlock() {
  auto* block = static_cast<unsigned char*>(platform::LowAllocate(kCoreBlockBytes));
  // The allocator's address must fit word 0, so it is reached through a
  // thunk in low memory.
  void* thunk = platform::MakeLowThunk(reinterpret_cast<void*>(&CoreStringAllocImpl));
  if (!block || !thunk) {
    std::fprintf(stderr, "runtime: no memory below 4 GiB for the core data block\n");
    std::abort();
  }
  uint32_t word = PointerToWord(thunk);
  std::memcpy(block + core_data::kCoreStringAlloc, &word, sizeof word);
  return block;
}

}  // namespace

void* CoreBlock() {
  // This is a function-local static, so MakeBlock runs once, on the first call, and every later
  // call returns the same block.
  static unsigned char* block = MakeBlock();
  return block;
}

uint32_t CoreBlockWord() { return PointerToWord(CoreBlock()); }

void SetDataFolderPath(const char* path) {
  auto* block = static_cast<unsigned char*>(CoreBlock());
  char* text = reinterpret_cast<char*>(block + core_data::kDataFolderPath);
  size_t room = kCoreBlockBytes - core_data::kDataFolderPath;
  // The whole tail is zeroed and at most room - 1 bytes are copied, so the text always ends with a
  // zero byte.
  std::memset(text, 0, room);
  if (path) std::strncpy(text, path, room - 1);
}

void SetCoreModuleHandle(size_t offset, HMODULE module) {
  // Only 4-aligned offsets from kSpriteModule through kTerrainModule are written; any other offset
  // is ignored. The handle is cut to its low 32 bits.
  if (offset < core_data::kSpriteModule || offset > core_data::kTerrainModule || offset % 4 != 0) return;
  uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module));
  std::memcpy(static_cast<unsigned char*>(CoreBlock()) + offset, &word, sizeof word);
}

}  // namespace runtime
