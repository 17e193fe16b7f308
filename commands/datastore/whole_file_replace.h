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
  // Makes the new file beside the old one that the text is staged in.
  HANDLE(WINAPI* create)(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE templateFile) = CreateFileA;
};

// Puts bytes in the place of the file path names (a link is followed to the
// file it names). True when the file holds the new text; false when it holds
// the old one whole (or, where ReplaceFileA failed after the new text was no
// longer beside the file, either text whole). The name holds one of the two
// texts whole after every failure of every call made; only when every way of
// giving it one back failed does the old text wait under the backup name,
// where the next open of the store takes it back (RecoverSaveBackup).
//
// The way: a new file beside the old one (".~N"), flushed, then ReplaceFileA
// with a backup name (".~oldN"); MoveFileExA for a new name. The file then
// takes the new file's identity: on Windows its owner becomes the saving user
// (ReplaceFileA keeps the permissions, not the owner), and a hard link of it
// elsewhere keeps the old text. Only a file in a folder that lets nobody add
// files is rewritten in place, the old bytes put back when a write fails. A
// read-only file, a folder, and a file that another program holds without
// sharing its deletion (ERROR_SHARING_VIOLATION) are refused: the save fails
// and the file keeps its text.
//
// The ".~N" and ".~oldN" names beside the file are the save's own: leftovers
// of an earlier save that ended midway are removed, or taken back while the
// file is missing.
// On failure the last error is that of the call that refused the save:
// ERROR_SHARING_VIOLATION for a file another program holds.
bool ReplaceFileWhole(const char* path, const std::string& bytes, const FileSaveCalls& calls = {});

enum class BackupRecovery { kNone, kRecovered, kFailed };

// For a file that does not exist: puts back under its name the old text a
// save left under a backup name. kNone when there is no such backup, kFailed
// when there is one that could not be put back.
BackupRecovery RecoverSaveBackup(const char* path);
