// A .x text file read whole into memory.
#pragma once

#include <cstddef>
#include <memory>

struct XTextFile {
  std::unique_ptr<char[]> bytes;
  size_t length = 0;
};

// False when the file cannot be opened or read. The file's size sizes the
// buffer up front, so the text is read once and never moved.
bool ReadXTextFile(const char* path, XTextFile* file);
