#include "x_text_file.h"

#include <cstdint>

#include <windows.h>

#include "x_prepared_pages.h"

namespace {

// The whole mapping, asked for at its size: a file cut short since it was
// measured fails here instead of leaving the view longer than the file.
void* MapWhole(HANDLE file, DWORD high, DWORD low, size_t size) {
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, high, low, nullptr);
  if (mapping == nullptr) return nullptr;
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
  CloseHandle(mapping);
  return view;
}

}  // namespace

XTextFile::~XTextFile() {
  if (view_ != nullptr) UnmapViewOfFile(view_);
}

bool ReadXTextFile(const char* path, XTextFile* text) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Closed on every way out, also when the copy cannot be allocated.
  struct Closer {
    HANDLE handle;
    ~Closer() { CloseHandle(handle); }
  } closer{file};
  SetLastError(ERROR_SUCCESS);
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  const uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
  bool read = false;
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
    read = false;
  } else if (size == 0) {
    read = true;  // an empty text; a mapping of nothing does not exist
  } else if (size < kXMappedTextBytes) {
    text->copy_.reset(new char[size]);
    PrepareXPages(text->copy_.get(), size);
    DWORD done = 0;
    if (ReadFile(file, text->copy_.get(), low, &done, nullptr) && done == low) {
      text->bytes_ = text->copy_.get();
      text->length_ = low;
      read = true;
    }
  } else if (static_cast<uint64_t>(static_cast<size_t>(size)) == size) {
    text->view_ = MapWhole(file, high, low, static_cast<size_t>(size));
    if (text->view_ != nullptr) {
      text->bytes_ = static_cast<const char*>(text->view_);
      text->length_ = static_cast<size_t>(size);
      read = true;
    }
  }
  return read;
}
