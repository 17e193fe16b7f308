#include "file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <platform_testing.h>

#include "handle_objects.h"

namespace platform {
namespace {

// As many links in a row as the kernel follows before it gives up (ELOOP).
constexpr int kMaxLinksFollowed = 40;
constexpr int kTemporaryNameAttempts = 100;

size_t g_diskRoom = SIZE_MAX;  // see SetDiskRoomForReplacements

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
  if (bytes.size() > g_diskRoom) {
    errno = ENOSPC;
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Room for the new text before the first byte of the old one is overwritten,
// so a full disk refuses the rewrite instead of cutting the file.
bool Reserve(int fd, size_t size) {
  if (size > g_diskRoom) {
    errno = ENOSPC;
    return false;
  }
  if (size == 0 || fallocate(fd, 0, 0, static_cast<off_t>(size)) == 0) return true;
  return errno == EOPNOTSUPP || errno == ENOSYS;  // such a file system allocates as it writes
}

// Errors that mean "not here, not by this user": the file itself may still be
// writable. Anything else (a full disk, a read-only file system) fails the save.
bool OnlyTheFolderRefused(int error) {
  return error == EACCES || error == EPERM || error == ENAMETOOLONG || error == EXDEV || error == EBUSY;
}

enum class NewFile { Done, Refused, Failed };

// Owner first: changing it may clear the set-id bits that the mode restores.
bool TakeOwnerAndMode(int fd, const struct stat* old) {
  if (!old) return true;
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) && fchown(fd, old->st_uid, old->st_gid) != 0)
    return false;
  return fchmod(fd, old->st_mode & 07777) == 0;
}

NewFile RenameStaged(const std::string& target, const std::string& staged, const struct stat* old) {
  int fd = open(staged.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return NewFile::Refused;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && TakeOwnerAndMode(fd, old);
  bool flushed = ok && fsync(fd) == 0;
  close(fd);
  if (ok && !flushed) return NewFile::Failed;
  // Otherwise a new file of the layer's own is tried, then the rewrite in place.
  return ok && rename(staged.c_str(), target.c_str()) == 0 ? NewFile::Done : NewFile::Refused;
}

NewFile MakeNewFile(const std::string& target, std::string_view bytes, const struct stat* old) {
  std::string temporary;
  int fd = -1;
  // A private file's new text is never readable by others, not even briefly.
  mode_t createMode = old ? 0600 : 0666;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
    temporary = target + ".~" + std::to_string(getpid()) + "." + std::to_string(attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (fd < 0 && errno != EEXIST) return OnlyTheFolderRefused(errno) ? NewFile::Refused : NewFile::Failed;
  }
  if (fd < 0) return NewFile::Refused;
  NewFile result = NewFile::Failed;
  if (!TakeOwnerAndMode(fd, old)) {
    result = NewFile::Refused;
  } else if (WriteAll(fd, bytes) && fsync(fd) == 0) {
    result = NewFile::Done;
  }
  int error = errno;
  if (close(fd) != 0 && result == NewFile::Done) {
    result = NewFile::Failed;
    error = errno;
  }
  if (result == NewFile::Done && rename(temporary.c_str(), target.c_str()) != 0) {
    result = NewFile::Refused;
    error = errno;
  }
  if (result != NewFile::Done) {
    unlink(temporary.c_str());
    errno = error;
  }
  return result;
}

// The file keeps its identity, owner, mode and every hard link; only its bytes change.
bool RewriteInPlace(const std::string& target, std::string_view bytes, bool exists) {
  int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | (exists ? 0 : O_CREAT), 0666);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) errno = EISDIR;
  ok = ok && Reserve(fd, bytes.size()) && WriteAll(fd, bytes) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
       fsync(fd) == 0;
  int error = errno;
  ok = close(fd) == 0 && ok;
  if (!ok) errno = error;
  return ok;
}

}  // namespace

void SetDiskRoomForReplacements(size_t bytes) { g_diskRoom = bytes; }

std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinksFollowed; ++hop) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = readlink(current.c_str(), buffer.data(), buffer.size());
    if (n < 0 || static_cast<size_t>(n) >= buffer.size()) return current;  // changed meanwhile: let the caller fail
    std::string link(buffer.data(), static_cast<size_t>(n));
    if (link.empty()) return current;
    current = link.front() == '/' ? link : FolderOf(current) + "/" + link;
  }
  errno = ELOOP;
  return "";
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes, const std::string& staged) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  std::string target = ResolveLinks(path);
  if (target.empty()) return false;

  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    // The read-only attribute: no write permission bit at all. Checked on the
    // bits because the owner (or root) could still write the file.
    if ((st.st_mode & 0222) == 0) {
      errno = EACCES;
      return false;
    }
    // Opened for reading and writing, sharing both: a handle that does not
    // share them refuses the write.
    if (!SharingAllows(st.st_dev, st.st_ino, true, true, false, FILE_SHARE_READ | FILE_SHARE_WRITE)) {
      errno = EACCES;
      return false;
    }
    // Every name of the file must see the new text.
    if (st.st_nlink > 1) return RewriteInPlace(target, bytes, true);
  } else if (errno != ENOENT) {
    return false;
  }

  const struct stat* old = exists ? &st : nullptr;
  NewFile result = NewFile::Refused;
  struct stat stagedStat, folderStat;
  if (!staged.empty() && stat(staged.c_str(), &stagedStat) == 0 && stat(FolderOf(target).c_str(), &folderStat) == 0 &&
      stagedStat.st_dev == folderStat.st_dev)
    result = RenameStaged(target, staged, old);
  if (result == NewFile::Refused) result = MakeNewFile(target, bytes, old);
  if (result == NewFile::Done) return true;
  if (result == NewFile::Failed) return false;  // a full disk or a failing one: the old file stays
  return RewriteInPlace(target, bytes, exists);
}

}  // namespace platform
