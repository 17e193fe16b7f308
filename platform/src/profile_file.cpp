// Reading and replacing profile files whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <platform_paths.h>

#include "file_replace.h"
#include "handle_objects.h"
#include "profile_ini.h"

namespace platform::profile {

std::string ProfilePath(const char* fileName) {
  if (!fileName || !*fileName) return "";
  std::string path = NativePath(fileName);
  if (path.find('/') == std::string::npos) path = WindowsDirectory() + "/" + path;
  return path;
}

ReadResult ReadWholeFile(const std::string& path, std::string* text) {
  text->clear();
  if (path.empty()) return ReadResult::Missing;
  // Non-blocking, so a pipe is refused below instead of waited on.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  struct stat st;
  // Opened sharing reading and writing: a handle that does not share reading refuses it.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      !SharingAllows(st.st_dev, st.st_ino, true, false, false, FILE_SHARE_READ | FILE_SHARE_WRITE)) {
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
  return ReplaceFileContents(path, text);
}

}  // namespace platform::profile
