// The converter frame's exports, linked into the fuzz program with one
// reader as its hook.
#pragma once

#include <cstdint>

extern "C" bool Convert(const char* path, unsigned char** block, uint32_t* size);
extern "C" void Free(unsigned char* block);
