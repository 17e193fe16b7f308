/*
 * Opens the path for shared reading, accepts only a handle of disk type, and builds the 64-bit
 * size from its two halves. The handle is closed on every path once it has opened.
 */
#include "document_file.h"

#include <windows.h>

std::optional<uint64_t> RegularFileSize(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<uint64_t> size;
  if (GetFileType(file) == FILE_TYPE_DISK) {
    DWORD high = 0;
    SetLastError(ERROR_SUCCESS);
    const DWORD low = GetFileSize(file, &high);
    // INVALID_FILE_SIZE is also a possible low half. The last error, cleared beforehand, tells a
    // real size from a failure.
    if (low != INVALID_FILE_SIZE || GetLastError() == ERROR_SUCCESS) size = (uint64_t{high} << 32) | low;
  }
  CloseHandle(file);
  return size;
}
