// Read-only file mappings on mmap. A view's pages are the page cache's own,
// so reading a file this way copies nothing and takes no new memory.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <mutex>

#include <windows.h>

#include "handle_objects.h"

namespace {

constexpr uint64_t kAllocationGranularity = 65536;

// UnmapViewOfFile is given the view's start only; munmap needs its length.
struct Views {
  std::mutex lock;
  std::map<uintptr_t, size_t> lengths;
};

Views& OpenViews() {
  static Views* views = new Views;  // never destroyed: views may outlive static destruction
  return *views;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

namespace platform {

BOOL CloseFileMapping(FileMappingObject* mapping) {
  const int rc = close(mapping->fd);
  delete mapping;
  return rc == 0 ? TRUE : FALSE;
}

}  // namespace platform

extern "C" HANDLE WINAPI CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                                            DWORD maximumSizeLow, LPCSTR name) {
  platform::FileObject* f = platform::AsFile(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Only unnamed read-only mappings of a file are made here.
  if (protect != PAGE_READONLY || name != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  struct stat st;
  const int flags = fcntl(f->fd, F_GETFL);
  if (fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || (flags & O_ACCMODE) == O_WRONLY) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  uint64_t size = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  if (size == 0) size = fileSize;
  if (size == 0) {
    SetLastError(ERROR_FILE_INVALID);
    return nullptr;
  }
  // A read-only mapping cannot grow the file.
  if (size > fileSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int fd = fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  platform::FileMappingObject* mapping = new platform::FileMappingObject;
  mapping->kind = platform::HandleKind::kFileMapping;
  mapping->fd = fd;
  mapping->size = size;
  return mapping;
}

extern "C" LPVOID WINAPI MapViewOfFile(HANDLE h, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  platform::FileMappingObject* mapping = platform::AsFileMapping(h);
  if (!mapping) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (access != FILE_MAP_READ) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
  if (offset % kAllocationGranularity != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  if (offset >= mapping->size || bytes > mapping->size - offset) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const size_t length = bytes != 0 ? bytes : static_cast<size_t>(mapping->size - offset);
  // The pages are made present in the one call: a view is mapped to be read.
  void* view = mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, mapping->fd, static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Views& views = OpenViews();
  std::lock_guard<std::mutex> hold(views.lock);
  views.lengths[reinterpret_cast<uintptr_t>(view)] = length;
  return view;
}

extern "C" BOOL WINAPI UnmapViewOfFile(LPCVOID view) {
  Views& views = OpenViews();
  size_t length;
  {
    std::lock_guard<std::mutex> hold(views.lock);
    auto found = views.lengths.find(reinterpret_cast<uintptr_t>(view));
    if (found == views.lengths.end()) return Fail(ERROR_INVALID_PARAMETER);
    length = found->second;
    views.lengths.erase(found);
  }
  return munmap(const_cast<void*>(view), length) == 0 ? TRUE : Fail(ERROR_INVALID_PARAMETER);
}
