/*
 * Asks Windows for an open file's final path or a path's absolute form, retrying with an exactly
 * sized buffer when MAX_PATH is too short, and checks whether a path opens as a disk file.
 */
#include <host/final_path.h>

std::string FinalPathOf(HANDLE file) {
  constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  char buffer[MAX_PATH];
  DWORD length = GetFinalPathNameByHandleA(file, buffer, sizeof buffer, kFlags);
  std::string path;
  if (length == 0) return {};
  // On success the length excludes the terminator; a length at least the buffer's size is instead
  // the size needed, terminator included.
  if (length < sizeof buffer) {
    path.assign(buffer, length);
  } else {
    path.assign(length, '\0');
    DWORD again = GetFinalPathNameByHandleA(file, path.data(), length, kFlags);
    // The path may change between the two calls; a result that still does not fit gives the empty
    // string.
    if (again == 0 || again >= length) return {};
    path.resize(again);
  }
  // \\?\UNC\host\share\x loses its eight-character prefix and gains two backslashes, giving
  // \\host\share\x.
  if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
  // \\?\C:\x loses its four-character prefix, giving C:\x.
  if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

bool IsRegularFile(const char* path, DWORD shareMode) {
  HANDLE file = CreateFileA(path, GENERIC_READ, shareMode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Regular files report FILE_TYPE_DISK; character devices and pipes report other types.
  const bool regular = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  return regular;
}

std::string FullPathOf(const char* path) {
  char buffer[MAX_PATH];
  DWORD length = GetFullPathNameA(path, sizeof buffer, buffer, nullptr);
  if (length == 0) return path;
  if (length < sizeof buffer) return std::string(buffer, length);
  std::string longer(length, '\0');
  DWORD again = GetFullPathNameA(path, length, longer.data(), nullptr);
  if (again == 0 || again >= length) return path;
  longer.resize(again);
  return longer;
}
