// What a HANDLE of this layer points at. CloseHandle takes every kind, so
// each object starts with its kind; the other calls refuse a handle of
// another kind.
#pragma once

#include <cstdint>

#include <windows.h>

namespace platform {

enum class HandleKind : uint32_t { kFile = 0x46494C45, kFileMapping = 0x4D415050 };

struct HandleObject {
  HandleKind kind;
};

struct FileObject : HandleObject {
  int fd;
  // What the open asked for and what it shares (FILE_SHARE_*), on the file
  // it names: device and inode.
  bool read = false, write = false, remove = false;
  DWORD share = 0;
  uint64_t device = 0, inode = 0;
};

// Whether an open of the file (device, inode) asking for reading, writing or
// deleting and sharing share may be made beside the handles open now.
bool SharingAllows(uint64_t device, uint64_t inode, bool read, bool write, bool remove, DWORD share);

// A read-only mapping keeps its own descriptor of the file, so the file's
// handle may be closed while the mapping lives, as on Windows.
struct FileMappingObject : HandleObject {
  int fd;
  uint64_t size;
};

inline HandleObject* AsHandle(HANDLE h) {
  if (!h || h == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<HandleObject*>(h);
}

inline FileObject* AsFile(HANDLE h) {
  HandleObject* object = AsHandle(h);
  return object && object->kind == HandleKind::kFile ? static_cast<FileObject*>(object) : nullptr;
}

inline FileMappingObject* AsFileMapping(HANDLE h) {
  HandleObject* object = AsHandle(h);
  return object && object->kind == HandleKind::kFileMapping ? static_cast<FileMappingObject*>(object) : nullptr;
}

// Closes a mapping's descriptor and frees it (file_mapping.cpp).
BOOL CloseFileMapping(FileMappingObject* mapping);

}  // namespace platform
