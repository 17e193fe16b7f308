// The runtime's core data block: its address is all a plug-in holds; the
// fields any library reads sit at fixed byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <windows.h>

namespace core_data {

inline constexpr size_t kCoreStringAlloc = 0;
inline constexpr size_t kSpriteModule = 60;
inline constexpr size_t kImageModule = 64;
inline constexpr size_t kDLLModule = 72;
inline constexpr size_t kFileModule = 76;
inline constexpr size_t kMemblockModule = 84;
inline constexpr size_t kBitmapModule = 88;
inline constexpr size_t kAnimationModule = 92;
inline constexpr size_t kObjectModule = 100;
inline constexpr size_t kParticlesModule = 120;
inline constexpr size_t kSoundModule = 152;
inline constexpr size_t kMusicModule = 156;
inline constexpr size_t kTerrainModule = 160;
inline constexpr size_t kDataFolderPath = 313;  // inline NUL-terminated text

}  // namespace core_data

// The string allocator of word 0: size > 0 allocates into *slot, size 0
// frees *slot.
using CoreStringAllocFn = void (*)(char** slot, uint32_t size);

inline uint32_t ReadCoreWord(const void* core, size_t offset) {
  uint32_t word;
  std::memcpy(&word, static_cast<const unsigned char*>(core) + offset, sizeof word);
  return word;
}

inline CoreStringAllocFn CoreStringAllocator(const void* core) {
  uint32_t word = ReadCoreWord(core, core_data::kCoreStringAlloc);
  return reinterpret_cast<CoreStringAllocFn>(static_cast<uintptr_t>(word));
}

inline HMODULE CoreModuleHandle(const void* core, size_t offset) {
  return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(ReadCoreWord(core, offset)));
}

inline const char* CoreDataFolderPath(const void* core) {
  return static_cast<const char*>(core) + core_data::kDataFolderPath;
}

// The core data address this library holds (received or fetched), or null.
// Defined once per library: by host/received_core_data or by host/core_link.
void* GetCoreData();
