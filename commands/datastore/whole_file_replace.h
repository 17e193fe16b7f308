// Replacing a file's contents whole without ever leaving it half-written.
#pragma once

#include <string>

#include <windows.h>

// The calls a save makes that a test may stand in for, to see each
// documented failure of the system's own.
struct FileSaveCalls {
  BOOL(WINAPI* write)(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) = WriteFile;
  BOOL(WINAPI* replace)(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude,
                        LPVOID reserved) = ReplaceFileA;
  BOOL(WINAPI* move)(LPCSTR from, LPCSTR to, DWORD flags) = MoveFileExA;
};

// Puts bytes in the place of the file path names (a link is followed to the
// file it names). True when the file holds the new text; false when it still
// holds the old one whole, or (only when the system failed twice in a row)
// the new text waits beside it. Whatever happens, the name never ends up
// without one of the two texts.
//
// The usual way: a new file beside the old one, flushed, then ReplaceFileA
// (MoveFileExA for a new name). The file then takes the new file's identity:
// on Windows its owner becomes the saving user (ReplaceFileA keeps the
// permissions, not the owner). A file with several hard links, and a file in
// a folder that lets nobody add files, is rewritten in place instead, room
// for the new text taken first, so every name sees the save and the owner
// stays. A read-only file and a folder are refused.
bool ReplaceFileWhole(const char* path, const std::string& bytes, const FileSaveCalls& calls = {});
