// Reading and replacing profile files whole.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <platform_paths.h>

#include "profile_ini.h"

namespace platform::profile {
namespace {

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string ProfilePath(const char* fileName) {
  if (!fileName || !*fileName) return "";
  std::string path = NativePath(fileName);
  if (path.find('/') == std::string::npos) path = WindowsDirectory() + "/" + path;
  return path;
}

ReadResult ReadWholeFile(const std::string& path, std::string* text) {
  text->clear();
  if (path.empty()) return ReadResult::Missing;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ReadResult::Failed;
  }
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return ReadResult::Failed;
    }
    if (n == 0) break;
    text->append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return ReadResult::Ok;
}

bool ReplaceWholeFile(const std::string& path, const std::string& text) {
  if (path.empty()) return false;
  // A link is followed, so the file it names is replaced and the link stays.
  std::string target = path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved)) target = resolved;

  bool exists = false;
  mode_t mode = 0;
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    // The read-only attribute: no write permission bit at all. Checked on the
    // bits because the owner (or root) could still write the file.
    if ((st.st_mode & 0222) == 0) return false;
    exists = true;
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return false;
  }

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".~" + std::to_string(getpid()) + "." + std::to_string(attempt);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;  // missing folder, no rights
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text) && (!exists || fchmod(fd, mode) == 0) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), target.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

}  // namespace platform::profile
