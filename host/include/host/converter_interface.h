// The converter interface: every converter library exports these three plain
// names (a converter may lack PassCoreData).
#pragma once

#include <cstdint>

using PassCoreDataFn = void (*)(void* coreData);
using ConvertFn = bool (*)(const char* path, unsigned char** block, uint32_t* size);
using FreeFn = void (*)(unsigned char* block);

inline constexpr const char kPassCoreDataExport[] = "PassCoreData";
inline constexpr const char kConvertExport[] = "Convert";
inline constexpr const char kFreeExport[] = "Free";
