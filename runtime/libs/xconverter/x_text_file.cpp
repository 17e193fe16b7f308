#include "x_text_file.h"

#include <cstdint>

#include <windows.h>

XTextFile::~XTextFile() {
  if (view_ != nullptr) UnmapViewOfFile(view_);
}

bool MapXTextFile(const char* path, XTextFile* text) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  SetLastError(ERROR_SUCCESS);
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  const uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
  bool mapped = false;
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
    mapped = false;
  } else if (size == 0) {
    mapped = true;  // an empty text; a mapping of nothing does not exist
  } else if (static_cast<uint64_t>(static_cast<size_t>(size)) == size) {
    // The size asked for explicitly: a file cut short since fails here
    // instead of leaving the view longer than the file.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, high, low, nullptr);
    if (mapping != nullptr) {
      text->view_ = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<size_t>(size));
      CloseHandle(mapping);
    }
    if (text->view_ != nullptr) {
      text->bytes_ = static_cast<const char*>(text->view_);
      text->length_ = static_cast<size_t>(size);
      mapped = true;
    }
  }
  CloseHandle(file);
  return mapped;
}
