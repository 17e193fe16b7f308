/*
 * Win32 file calls built on POSIX descriptors. CreateFileA opens a descriptor and wraps it in a
 * FileObject, and the other calls find that object again through AsFile. Every handle CreateFileA
 * returns stays in one list until CloseHandle. Handles whose file fstat could identify also carry
 * its device, inode, access and share mode. SharingAllows checks a new open, delete, rename or
 * replace against those handles. Read-only is judged from the permission bits alone, and errno
 * values become Win32 error codes through one table.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include <platform_paths.h>
#include <windows.h>

#include "handle_objects.h"

namespace {

using platform::AsFile;
using platform::FileObject;

// Sets the Win32 last error and returns FALSE, so a failing call can end in a single return.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// EEXIST maps to ERROR_ALREADY_EXISTS here, and CreateFileA overrides it for CREATE_NEW; any errno
// not listed reports access denied.
DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    default: return ERROR_ACCESS_DENIED;
  }
}

// Every file handle open now, for the share modes between them.
std::vector<FileObject*>& OpenFiles() {
  // CreateFileA adds handles to this list and CloseHandle removes them; nothing else changes it.
  static std::vector<FileObject*> open;
  return open;
}

// The read-only attribute: no write permission bit at all (the bits, not the
// caller's rights, which root would have anyway).
bool ReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0; }

// Whether the file st describes may be deleted or renamed beside the handles open now.
bool MayDelete(const struct stat& st) {
  // Asks as a delete-only opener that shares everything, so only an open handle lacking
  // FILE_SHARE_DELETE refuses; handles that read or write but share delete do not.
  return platform::SharingAllows(st.st_dev, st.st_ino, false, false, true,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

}  // namespace

namespace platform {

// The check runs both ways against each open handle on the same device and inode: the handle must
// share what the request wants, and the request must share what the handle holds. Take a handle
// open for reading with only FILE_SHARE_READ: a request to write fails the first test, and a
// request to read with share 0 fails the second. A request for no access at all always passes.
bool SharingAllows(uint64_t device, uint64_t inode, bool read, bool write, bool remove, DWORD share) {
  if (!read && !write && !remove) return true;
  for (const FileObject* open : OpenFiles()) {
    if (open->device != device || open->inode != inode) continue;
    // A handle that holds no access blocks nothing, whatever its share mode.
    if (!open->read && !open->write && !open->remove) continue;
    if ((read && !(open->share & FILE_SHARE_READ)) || (write && !(open->share & FILE_SHARE_WRITE)) ||
        (remove && !(open->share & FILE_SHARE_DELETE)))
      return false;
    if ((open->read && !(share & FILE_SHARE_READ)) || (open->write && !(share & FILE_SHARE_WRITE)) ||
        (open->remove && !(share & FILE_SHARE_DELETE)))
      return false;
  }
  return true;
}

}  // namespace platform

extern "C" HANDLE WINAPI CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES,
                                     DWORD disposition, DWORD, HANDLE) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  int flags = 0;
  bool read = access & GENERIC_READ, write = access & GENERIC_WRITE, remove = access & DELETE;
  // Read alone, or DELETE alone, opens read-only; only write without read opens write-only.
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  std::string native = platform::NativePath(path);
  // Checked before the open, which may empty the file.
  struct stat existing;
  // CREATE_NEW is skipped because it succeeds only when no file exists yet. Only regular files are
  // checked; a missing file or a device goes straight to the open.
  if (disposition != CREATE_NEW && stat(native.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    // A read-only file refuses writing and any disposition that would empty it, but can still be
    // opened for reading.
    if (ReadOnly(existing) && (write || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    if (!platform::SharingAllows(existing.st_dev, existing.st_ino, read, write, remove, share)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
  }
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
  int fd = open(native.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    // CREATE_NEW on a name that is taken: Windows says ERROR_FILE_EXISTS here.
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  // POSIX lets a folder be opened, but a Win32 file handle to one is refused here.
  if (known && S_ISDIR(st.st_mode)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (!known || !S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FileObject* file = nullptr;
  try {
    file = new FileObject;
  } catch (...) {
    close(fd);  // running out of memory keeps no descriptor open
    throw;
  }
  file->kind = platform::HandleKind::kFile;
  file->fd = fd;
  // Only a handle whose file fstat could identify records its access, share and identity; the
  // others take no part in share checks.
  if (known) {
    file->read = read;
    file->write = write;
    file->remove = remove;
    file->share = share;
    file->device = st.st_dev;
    file->inode = st.st_ino;
  }
  OpenFiles().push_back(file);
  return file;
}

// Reads until toRead bytes arrive or the file ends, retrying on EINTR; on an error, *done still
// receives the bytes read before it.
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

// Loops because write may take fewer bytes than it is given; a write of 0 bytes with bytes left
// counts as a failure, so the loop cannot spin.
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

// Returns the low 32 bits and puts the high bits in *high: a 5 GiB file (0x140000000) returns
// 0x40000000 with *high set to 1.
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
  // Mapping handles are tried first, before the handle is treated as a file.
  if (platform::FileMappingObject* mapping = platform::AsFileMapping(h)) return platform::CloseFileMapping(mapping);
  FileObject* f = AsFile(h);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  int rc = close(f->fd);
  std::vector<FileObject*>& open = OpenFiles();
  // Removing the handle from the list ends its part in share checks, even when close reported an
  // error.
  open.erase(std::remove(open.begin(), open.end(), f), open.end());
  delete f;
  return rc == 0 ? TRUE : FALSE;
}

extern "C" BOOL WINAPI DeleteFileA(LPCSTR path) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  std::string native = platform::NativePath(path);
  struct stat st;
  // lstat is used, so a symbolic link is judged and removed itself, not the file it names.
  if (lstat(native.c_str(), &st) != 0) return Fail(ErrorFromErrno(errno));
  if (S_ISDIR(st.st_mode) || ReadOnly(st)) return Fail(ERROR_ACCESS_DENIED);
  if (!MayDelete(st)) return Fail(ERROR_SHARING_VIOLATION);
  if (unlink(native.c_str()) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

extern "C" BOOL WINAPI MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string src = platform::NativePath(from), dst = platform::NativePath(to);
  struct stat source, target;
  if (lstat(src.c_str(), &source) != 0) return Fail(ErrorFromErrno(errno));
  if (!MayDelete(source)) return Fail(ERROR_SHARING_VIOLATION);
  // A target that is the same file as the source (same device and inode) does not count as an
  // existing target, so no MOVEFILE_REPLACE_EXISTING is needed.
  if (lstat(dst.c_str(), &target) == 0 && !(source.st_dev == target.st_dev && source.st_ino == target.st_ino)) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(target.st_mode))
      return Fail(S_ISDIR(target.st_mode) ? ERROR_ACCESS_DENIED : ERROR_ALREADY_EXISTS);
    if (ReadOnly(target)) return Fail(ERROR_ACCESS_DENIED);
    if (!MayDelete(target)) return Fail(ERROR_SHARING_VIOLATION);
  }
  if (std::rename(src.c_str(), dst.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI CreateHardLinkA(LPCSTR newName, LPCSTR existing, LPSECURITY_ATTRIBUTES) {
  if (!newName || !existing) return Fail(ERROR_INVALID_PARAMETER);
  // link takes the existing name first, the reverse of this call's argument order.
  if (link(platform::NativePath(existing).c_str(), platform::NativePath(newName).c_str()) != 0)
    return Fail(ErrorFromErrno(errno));
  return TRUE;
}

extern "C" DWORD WINAPI GetFileAttributesA(LPCSTR path) {
  struct stat st;
  // stat follows links, so a link reports its target's attributes.
  if (!path || stat(platform::NativePath(path).c_str(), &st) != 0) {
    SetLastError(path ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if ((st.st_mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

namespace {

// The folder part of a path: "a/b/c" gives "a/b", "c" gives "." and "/c" gives "/".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder that lets nobody rename or remove its files.
bool FolderRefused(int error) { return error == EACCES || error == EPERM || error == EBUSY || error == EROFS; }

}  // namespace

// Renames the replacement over the replaced file after checking both files and their open handles;
// when a backup name is given, the replaced file is moved there first.
extern "C" BOOL WINAPI ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD, LPVOID, LPVOID) {
  if (!replaced || !replacement || !*replaced || !*replacement) return Fail(ERROR_INVALID_PARAMETER);
  std::string target = platform::NativePath(replaced), source = platform::NativePath(replacement);
  std::string saved = backup && *backup ? platform::NativePath(backup) : std::string();
  struct stat old, fresh, folder;
  if (lstat(target.c_str(), &old) != 0 || lstat(source.c_str(), &fresh) != 0) return Fail(ErrorFromErrno(errno));
  if (S_ISDIR(old.st_mode) || S_ISDIR(fresh.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (ReadOnly(old)) return Fail(ERROR_ACCESS_DENIED);
  // Both are opened for reading and deleting before anything moves.
  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  if (!platform::SharingAllows(old.st_dev, old.st_ino, true, false, true, shareAll) ||
      !platform::SharingAllows(fresh.st_dev, fresh.st_ino, true, false, true, shareAll))
    return Fail(ERROR_SHARING_VIOLATION);
  if (stat(FolderOf(target).c_str(), &folder) != 0) return Fail(ErrorFromErrno(errno));
  if (folder.st_dev != fresh.st_dev) {
    // A rename cannot cross volumes, and Windows copies no bytes here.
    if (saved.empty()) unlink(target.c_str());
    return Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  }
  // The replaced file's permissions go with its name; the owner does not.
  if (S_ISREG(old.st_mode)) chmod(source.c_str(), old.st_mode & 07777);
  if (!saved.empty()) {
    // If this rename succeeds and the next one fails, the old file stays under the backup name and
    // the replacement under its own, so no file is left at the replaced name.
    if (std::rename(target.c_str(), saved.c_str()) != 0) return Fail(ERROR_UNABLE_TO_REMOVE_REPLACED);
    if (std::rename(source.c_str(), target.c_str()) != 0) return Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    return TRUE;
  }
  if (std::rename(source.c_str(), target.c_str()) != 0) {
    // When the folder refuses, both files stay as they were; any other failure removes the
    // replaced file, as in the cross-volume case.
    if (FolderRefused(errno)) return Fail(ERROR_UNABLE_TO_REMOVE_REPLACED);
    unlink(target.c_str());
    return Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  }
  return TRUE;
}

extern "C" DWORD WINAPI SetFilePointer(HANDLE h, LONG distance, LONG* distanceHigh, DWORD method) {
  FileObject* f = AsFile(h);
  if (!f || method > FILE_END) {
    SetLastError(f ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // With distanceHigh, the two halves form one signed 64-bit offset, with the low half taken
  // unsigned: high 1 and low -1 give 0x1FFFFFFFF. Without it, distance alone is sign-extended, so
  // -10 with FILE_END lands 10 bytes before the end.
  int64_t offset = distanceHigh ? (static_cast<int64_t>(*distanceHigh) << 32) | static_cast<uint32_t>(distance)
                                : static_cast<int64_t>(distance);
  // Any method above FILE_END was refused earlier, so the last case is FILE_END.
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  off_t at = lseek(f->fd, static_cast<off_t>(offset), whence);
  if (at < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(at) >> 32);
  // The returned low half can itself be 0xFFFFFFFF, the value of INVALID_SET_FILE_POINTER;
  // clearing the last error lets a caller tell that success from a failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<uint64_t>(at));
}

extern "C" BOOL WINAPI SetEndOfFile(HANDLE h) {
  FileObject* f = AsFile(h);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) return Fail(ERROR_INVALID_HANDLE);
  off_t at = lseek(f->fd, 0, SEEK_CUR);
  if (at < 0) return Fail(ERROR_INVALID_HANDLE);
  // When the file grows, the new range is reserved first, so a disk without room fails here rather
  // than leaving a sparse file. File systems that cannot reserve space fall through to ftruncate.
  if (at > st.st_size) {
    // posix_fallocate returns its error code instead of setting errno, which is why rc is passed
    // to ErrorFromErrno.
    int rc = posix_fallocate(f->fd, st.st_size, at - st.st_size);
    if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) return Fail(ErrorFromErrno(rc));
  }
  if (ftruncate(f->fd, at) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

extern "C" BOOL WINAPI GetFileInformationByHandle(HANDLE h, BY_HANDLE_FILE_INFORMATION* information) {
  FileObject* f = AsFile(h);
  struct stat st;
  if (!f || !information || fstat(f->fd, &st) != 0) return Fail(ERROR_INVALID_HANDLE);
  *information = {};
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if ((st.st_mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  information->dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  // The volume serial is st_dev cut to 32 bits and the file index is the inode split in two
  // halves, so two handles to one file report the same values.
  information->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  information->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  information->nFileSizeLow = static_cast<DWORD>(st.st_size);
  information->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  information->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
  information->nFileIndexLow = static_cast<DWORD>(st.st_ino);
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
  // Regular files are disk files, character devices are char, and FIFOs and sockets are pipes;
  // folders and everything else are unknown.
  if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}
