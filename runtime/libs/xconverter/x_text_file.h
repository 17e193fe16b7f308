// A .x text file in memory. A large text is read in place through a
// read-only view of the file, whose pages are the ones the 3DS converter has
// just written, where a heap buffer of its size would be new pages each time.
// A smaller one is copied into the heap, whose pages it mostly finds
// present: setting up a view's pages costs more than that copy.
#pragma once

#include <cstddef>
#include <memory>

// Texts of this size and more are mapped.
inline constexpr size_t kXMappedTextBytes = 1 << 20;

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
  friend bool ReadXTextFile(const char* path, XTextFile* file);
  void* view_ = nullptr;
  std::unique_ptr<char[]> copy_;
  const char* bytes_ = "";
  size_t length_ = 0;
};

// False when the file cannot be opened, read or mapped; *file must be new.
// The text is the size the file had when it was opened, and is never read
// past it.
bool ReadXTextFile(const char* path, XTextFile* file);
