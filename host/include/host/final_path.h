// Where an open file really lies, links followed, as a plain path in the
// system's 8-bit code page: the one way the libraries ask it.
#pragma once

#include <string>

#include <windows.h>

// Empty when the system cannot say. Windows' long form (\\?\C:\x,
// \\?\UNC\host\share\x) comes back as C:\x and \\host\share\x.
std::string FinalPathOf(HANDLE file);

// Whether a path names a regular file (links followed): a folder does not
// open this way, and a device or pipe, which could block a read for ever,
// opens without waiting and tells its type. shareMode is the open's.
bool IsRegularFile(const char* path, DWORD shareMode);

// The path made absolute by its text (GetFullPathNameA); the path itself when
// the system cannot say.
std::string FullPathOf(const char* path);
