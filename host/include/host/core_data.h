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

namespace core_data {

// The listed fields as the 32-bit runtime lays them out, to hold the offsets
// above to it. In the Windows build the allocator's address and the handles
// are themselves the 32-bit words; in 64-bit builds (Linux, and the Windows
// test program run under Wine) they travel in words.
#if defined(_WIN32) && !defined(_WIN64)
using AllocatorField = CoreStringAllocFn;
using ModuleField = HMODULE;
#else
using AllocatorField = uint32_t;
using ModuleField = uint32_t;
#endif

#pragma pack(push, 1)
struct Layout {
  AllocatorField CoreStringAlloc;
  unsigned char unlisted4[56];
  ModuleField SpriteModule;
  ModuleField ImageModule;
  unsigned char unlisted68[4];
  ModuleField DLLModule;
  ModuleField FileModule;
  unsigned char unlisted80[4];
  ModuleField MemblockModule;
  ModuleField BitmapModule;
  ModuleField AnimationModule;
  unsigned char unlisted96[4];
  ModuleField ObjectModule;
  unsigned char unlisted104[16];
  ModuleField ParticlesModule;
  unsigned char unlisted124[28];
  ModuleField SoundModule;
  ModuleField MusicModule;
  ModuleField TerrainModule;
  unsigned char unlisted164[149];
  char DataFolderPath[1];
};
#pragma pack(pop)

static_assert(sizeof(AllocatorField) == 4 && sizeof(ModuleField) == 4);
static_assert(offsetof(Layout, CoreStringAlloc) == kCoreStringAlloc);
static_assert(offsetof(Layout, SpriteModule) == kSpriteModule);
static_assert(offsetof(Layout, ImageModule) == kImageModule);
static_assert(offsetof(Layout, DLLModule) == kDLLModule);
static_assert(offsetof(Layout, FileModule) == kFileModule);
static_assert(offsetof(Layout, MemblockModule) == kMemblockModule);
static_assert(offsetof(Layout, BitmapModule) == kBitmapModule);
static_assert(offsetof(Layout, AnimationModule) == kAnimationModule);
static_assert(offsetof(Layout, ObjectModule) == kObjectModule);
static_assert(offsetof(Layout, ParticlesModule) == kParticlesModule);
static_assert(offsetof(Layout, SoundModule) == kSoundModule);
static_assert(offsetof(Layout, MusicModule) == kMusicModule);
static_assert(offsetof(Layout, TerrainModule) == kTerrainModule);
static_assert(offsetof(Layout, DataFolderPath) == kDataFolderPath);

}  // namespace core_data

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
