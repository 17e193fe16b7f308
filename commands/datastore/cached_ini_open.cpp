// Which file a cached store reads at open, and whether its saves may replace
// that file: only a store that read the file, or found none, may.
#include <platform_files.h>
#include <windows.h>

#include <host/final_path.h>

#include "cached_ini_file.h"
#include "whole_file_replace.h"

FILE* OpenCachedIni(const char* fileName, bool* replaceable) {
  *replaceable = false;
  if (GetFileAttributesA(fileName) == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return nullptr;
    // A save that ended midway may have left the old text under a backup name.
    BackupRecovery recovery = RecoverSaveBackup(fileName);
    if (recovery == BackupRecovery::kFailed) return nullptr;
    if (recovery == BackupRecovery::kNone) {
      *replaceable = true;
      return nullptr;
    }
  }
  // Opened as the C runtime opens it (sharing reading and writing), so a file
  // another program holds without sharing is not read, nor replaced later.
  // A device or a pipe is no store's file.
  if (!IsRegularFile(fileName, FILE_SHARE_READ | FILE_SHARE_WRITE)) return nullptr;
  // Bytes, not text mode: Windows' text mode would end the file at a 0x1A
  // that a value holds.
  FILE* file = PathFopen(fileName, "rb");
  *replaceable = file != nullptr;
  return file;
}
