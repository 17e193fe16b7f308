// The standard library's file access under the layer's path rules.
#pragma once

#include <cstdio>

// fopen with "\" as a separator as well as "/".
FILE* PathFopen(const char* path, const char* mode);

// What a line feed becomes when a text-mode file is written on this system.
inline constexpr char kTextLineEnd[] = "\n";
