#include "regular_file.h"

#include <windows.h>

bool IsRegularFile(const std::string& path) {
  // A folder does not open this way; a device or pipe opens without waiting
  // and tells its type.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool regular = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  return regular;
}
