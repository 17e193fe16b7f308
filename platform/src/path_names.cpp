// GetFullPathNameA and GetFinalPathNameByHandleA: a path made absolute by its
// text alone, and where an open file really lies.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <platform_paths.h>
#include <windows.h>

#include "handle_objects.h"

namespace {

// Windows' answer for a buffer of size bytes: the length without the NUL when
// it fits, else the size it needs, NUL included.
DWORD Answer(const std::string& text, LPSTR buffer, DWORD size) {
  if (text.size() + 1 > size || !buffer) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace

extern "C" DWORD WINAPI GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::string text = platform::NativePath(path);
  if (text.front() != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return 0;
    }
    text = std::string(cwd) + "/" + text;
  }
  // "." and ".." are taken out by the text, as Windows does: no link is read.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t slash = text.find('/', start);
    if (slash == std::string::npos) slash = text.size();
    std::string part = text.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string full;
  for (const std::string& part : parts) full += "/" + part;
  bool folder = text.back() == '/';
  if (full.empty() || folder) full += "/";
  DWORD answer = Answer(full, buffer, size);
  if (filePart && answer < size) {
    size_t last = full.rfind('/');
    *filePart = folder ? nullptr : buffer + last + 1;
  }
  return answer;
}

extern "C" DWORD WINAPI GetFinalPathNameByHandleA(HANDLE file, LPSTR buffer, DWORD size, DWORD) {
  platform::FileObject* f = platform::AsFile(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::string link = "/proc/self/fd/" + std::to_string(f->fd);
  char target[PATH_MAX];
  ssize_t n = readlink(link.c_str(), target, sizeof target);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof target || target[0] != '/') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return Answer(std::string(target, static_cast<size_t>(n)), buffer, size);
}
