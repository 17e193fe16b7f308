#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <string>

#include <platform_paths.h>
#include <windows.h>

#include "file_replace.h"
#include "handle_objects.h"

namespace {

using platform::AsFile;
using platform::FileObject;

DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    default: return ERROR_ACCESS_DENIED;
  }
}

// The whole of a regular file; a device or a pipe is refused without a wait.
bool ReadRegularFile(const std::string& path, std::string* bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) errno = EACCES;
  char chunk[65536];
  while (ok) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes->append(chunk, static_cast<size_t>(n));
  }
  int error = errno;
  close(fd);
  errno = error;
  return ok;
}

}  // namespace

extern "C" HANDLE WINAPI CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                                     DWORD, HANDLE) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  int flags = 0;
  bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // Without O_NONBLOCK opening a pipe would wait for its other end; a handle
  // is never used for non-blocking reads, so the flag goes again at once
  // where it means anything: it does nothing on a regular file.
  int fd = open(platform::NativePath(path).c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (!known || !S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FileObject* file = new FileObject;
  file->kind = platform::HandleKind::kFile;
  file->fd = fd;
  return file;
}

extern "C" BOOL WINAPI ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD done, LPOVERLAPPED) {
  FileObject* f = AsFile(h);
  if (done) *done = 0;
  if (!f || (!buffer && toRead)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD total = 0;
  while (total < toRead) {
    ssize_t n = read(f->fd, static_cast<char*>(buffer) + total, toRead - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(ErrorFromErrno(errno));
      if (done) *done = total;
      return FALSE;
    }
    if (n == 0) break;  // end of file: a short read succeeds
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  return TRUE;
}

extern "C" BOOL WINAPI WriteFile(HANDLE h, LPCVOID buffer, DWORD toWrite, LPDWORD done, LPOVERLAPPED) {
  FileObject* f = AsFile(h);
  if (done) *done = 0;
  if (!f || (!buffer && toWrite)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD total = 0;
  while (total < toWrite) {
    ssize_t n = write(f->fd, static_cast<const char*>(buffer) + total, toWrite - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      SetLastError(ErrorFromErrno(errno));
      if (done) *done = total;
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  return TRUE;
}

extern "C" DWORD WINAPI GetFileSize(HANDLE h, LPDWORD high) {
  FileObject* f = AsFile(h);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (high) *high = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size);
}

extern "C" BOOL WINAPI CloseHandle(HANDLE h) {
  if (platform::FileMappingObject* mapping = platform::AsFileMapping(h)) return platform::CloseFileMapping(mapping);
  FileObject* f = AsFile(h);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  int rc = close(f->fd);
  delete f;
  return rc == 0 ? TRUE : FALSE;
}

extern "C" BOOL WINAPI DeleteFileA(LPCSTR path) {
  if (!path || unlink(platform::NativePath(path).c_str()) != 0) {
    SetLastError(path ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  if (!from || !to) return FALSE;
  std::string src = platform::NativePath(from), dst = platform::NativePath(to);
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && access(dst.c_str(), F_OK) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (std::rename(src.c_str(), dst.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI GetFileAttributesA(LPCSTR path) {
  struct stat st;
  if (!path || stat(platform::NativePath(path).c_str(), &st) != 0) {
    SetLastError(path ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if ((st.st_mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// The replaced file keeps its place, owner, mode and hard links; the
// replacement is gone afterwards (renamed into place or copied and deleted).
extern "C" BOOL WINAPI ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD, LPVOID, LPVOID) {
  if (!replaced || !replacement || backup) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string target = platform::NativePath(replaced), source = platform::NativePath(replacement);
  struct stat st;
  if (stat(target.c_str(), &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  std::string bytes;
  if (!ReadRegularFile(source, &bytes) || !platform::ReplaceFileContents(target, bytes, source)) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  unlink(source.c_str());  // still there when its text was copied, not renamed
  return TRUE;
}

extern "C" BOOL WINAPI FlushFileBuffers(HANDLE h) {
  FileObject* f = AsFile(h);
  if (!f || fsync(f->fd) != 0) {
    SetLastError(f ? ErrorFromErrno(errno) : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI GetFileType(HANDLE h) {
  FileObject* f = AsFile(h);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}
