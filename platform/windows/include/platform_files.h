// The Windows build's form of the layer's file access: Windows takes "\" and
// "/" itself, so this is the C runtime's fopen.
#pragma once

#include <cstdio>

inline FILE* PathFopen(const char* path, const char* mode) { return std::fopen(path, mode); }

// What a line feed becomes when a text-mode file is written on Windows.
inline constexpr char kTextLineEnd[] = "\r\n";
