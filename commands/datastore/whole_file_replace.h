// Replacing a file's contents whole without ever leaving it half-written.
#pragma once

#include <string>

#include <windows.h>

using FileChunkWriter = BOOL(WINAPI*)(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                                 LPOVERLAPPED overlapped);

// Writes bytes to a new file, flushes it, and puts it in the place of path
// (ReplaceFileA for a file that exists). Any failure (no folder, disk full, a
// short write) removes the new file and keeps the old one as it was; a
// read-only file or a folder at path is left alone. The writer is WriteFile
// except where a test stands in for a failing disk.
bool ReplaceFileWhole(const char* path, const std::string& bytes, FileChunkWriter write = WriteFile);
