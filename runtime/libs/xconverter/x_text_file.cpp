#include "x_text_file.h"

#include <cstdio>
#include <cstring>

#include <platform_files.h>

#include "x_prepared_pages.h"

namespace {

// The size the file says it has, or 0 when it says none (a pipe, or more
// than a long counts); the read does not rely on it.
size_t ExpectedSize(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  long end = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return 0;
  return end > 0 ? static_cast<size_t>(end) : 0;
}

bool ReadAll(FILE* file, XTextFile* text) {
  // One byte beyond the expected size finds out at once whether the file
  // has grown since; the buffer then doubles until the end is read.
  size_t capacity = ExpectedSize(file) + 1;
  if (capacity < 4096) capacity = 4096;
  std::unique_ptr<char[]> bytes(new char[capacity]);
  PrepareXPages(bytes.get(), capacity);
  size_t length = 0;
  while (true) {
    length += std::fread(bytes.get() + length, 1, capacity - length, file);
    if (length < capacity) break;
    std::unique_ptr<char[]> larger(new char[capacity * 2]);
    std::memcpy(larger.get(), bytes.get(), length);
    bytes = std::move(larger);
    capacity *= 2;
  }
  if (std::ferror(file) != 0) return false;
  text->bytes = std::move(bytes);
  text->length = length;
  return true;
}

}  // namespace

bool ReadXTextFile(const char* path, XTextFile* text) {
  FILE* file = PathFopen(path, "rb");
  if (file == nullptr) return false;
  bool read = ReadAll(file, text);
  std::fclose(file);
  return read;
}
