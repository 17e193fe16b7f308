// Loading an object file into the object model: a ".kvx" file as it lies on
// disk, any other file through the runtime's converter library for its
// extension ("tazo" + extension + ".dll"), whose block is parsed where it
// lies, before that library's Free.
#pragma once

#include <cstdint>

#include <convert/kvx_records.h>

inline constexpr int32_t kLoadErrorFileMissing = 105;
inline constexpr int32_t kLoadErrorNoBlock = 7018;

// True with a new object in *object that the caller owns; false with none.
bool LoadObjectFile(const char* path, KvxObject** object);
// True with the new object that the library's block holds in *object,
// which the caller owns; false with none.
bool ConvertWithLibrary(const char* path, const char* extension, KvxObject** object);
// True with a new block of *size bytes (new[]) that the caller owns.
bool ReadFileIntoBlock(const char* path, unsigned char** block, uint32_t* size);
bool FileExists(const char* path);
// Tags a failed load. Defined by what links the loader: the library's
// installs no destination, so nothing outside sees the code
// (load_error_unseen.cpp); the tests' records it.
void SetLoadError(int32_t code);

// The core data block handed on to chained converters, or null.
void SetChainedCoreData(void* coreData);
