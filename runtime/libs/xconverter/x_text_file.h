// A .x text file read in place: a read-only view of the file, whose pages
// are the ones the 3DS converter has just written, not a copy of them.
#pragma once

#include <cstddef>

class XTextFile {
 public:
  XTextFile() = default;
  XTextFile(const XTextFile&) = delete;
  XTextFile& operator=(const XTextFile&) = delete;
  ~XTextFile();

  // The file's bytes, exactly its size; no terminator follows them.
  const char* Bytes() const { return bytes_; }
  size_t Length() const { return length_; }

 private:
  friend bool MapXTextFile(const char* path, XTextFile* file);
  void* view_ = nullptr;  // null for an empty file, which has no view
  const char* bytes_ = "";
  size_t length_ = 0;
};

// False when the file cannot be opened or mapped; *file must be new. The
// view covers the size the file had when it was opened, and the text is
// never read past it.
bool MapXTextFile(const char* path, XTextFile* file);
