// The standard library's file access under the layer's path rules.
#pragma once

#include <cstdio>

// fopen with "\" as a separator as well as "/". A mode without "b" is
// Windows' text mode: CR LF reads as LF, 0x1A ends the file for reading, a
// written LF becomes CR LF. The open meets the file's open handles as the C
// runtime's does (sharing reading and writing) and refuses to write a
// read-only file.
FILE* PathFopen(const char* path, const char* mode);

// The line end text files of the Linux build get: LF, as Linux programs
// expect (PathFopen's text mode is Windows' own, for tests of its outcome).
inline constexpr char kTextLineEnd[] = "\n";
