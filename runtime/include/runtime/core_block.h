// The runtime's core data block, as the stand-in owns it: one block in low
// memory whose word 0 is the tracked string allocator.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

namespace runtime {

inline constexpr size_t kCoreBlockBytes = 4096;

// The block, made on first use; its address fits a 32-bit word.
void* CoreBlock();
uint32_t CoreBlockWord();

// Writes the inline DataFolderPath text at byte 313 (null or "" clears it).
void SetDataFolderPath(const char* path);

// Stores a module handle word at one of the block's module offsets (60 to 160).
void SetCoreModuleHandle(size_t offset, HMODULE module);

}  // namespace runtime
