/*
 * Maps Windows path calls onto the POSIX file system. NativePath turns backslashes into slashes
 * for paths callers pass in. WindowsDirectory picks a folder from ORVEK_WINDOWS_DIR, else TMPDIR
 * or /tmp, and creates it on each call. ProgramFolder reads the executable's link once. The Win32
 * entry points answer through CopyOut, which gives the length when the text fits and the size
 * needed otherwise.
 */
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <platform_paths.h>
#include <windows.h>

namespace platform {

std::string NativePath(const char* path) {
  std::string p = path ? path : "";
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

static void MakeFolders(const std::string& path) {
  // Creates each prefix ending at a slash, then the whole path, ignoring mkdir errors such as an
  // existing folder; for "/tmp/a/b" it tries "/tmp", "/tmp/a" and "/tmp/a/b".
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (!part.empty()) mkdir(part.c_str(), 0777);
    }
  }
}

std::string WindowsDirectory() {
  std::string dir;
  if (const char* env = std::getenv("ORVEK_WINDOWS_DIR"); env && *env) {
    dir = NativePath(env);
  } else {
    const char* tmp = std::getenv("TMPDIR");
    dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvek-windows";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // With trailing slashes stripped, callers can append "/name" without doubling the separator.
  MakeFolders(dir);
  return dir;
}

// The program's file does not move while it runs: the link is read once.
std::string ProgramFolder() {
  static const std::string folder = [] {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string("./");
    std::string p(buf, static_cast<size_t>(n));
    return p.substr(0, p.rfind('/') + 1);
  }();
  return folder;
}

}  // namespace platform

namespace {

// Copies text into a caller's buffer the Windows way: the length without the
// terminator when it fits, else the size needed including the terminator.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  // size counts the terminator, so a 5-character text needs size 6; with size 5 it copies nothing
  // and returns 6.
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace

extern "C" DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return 0;
  return CopyOut(buf, buffer, size);
}

extern "C" BOOL WINAPI SetCurrentDirectoryA(LPCSTR path) {
  if (!path || chdir(platform::NativePath(path).c_str()) != 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path) return FALSE;
  std::string p = platform::NativePath(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // EEXIST maps to ERROR_ALREADY_EXISTS and every other mkdir failure to ERROR_PATH_NOT_FOUND.
  if (mkdir(p.c_str(), 0777) == 0) return TRUE;
  SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_PATH_NOT_FOUND);
  return FALSE;
}

// TMP, then TEMP, then the Windows directory; always ends in a separator.
extern "C" DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer) {
  std::string dir;
  for (const char* name : {"TMP", "TEMP"}) {
    if (const char* v = std::getenv(name); v && *v) {
      dir = v;
      break;
    }
  }
  if (dir.empty()) dir = platform::WindowsDirectory();
  // TMP and TEMP are not passed through NativePath, so a value ending in a backslash keeps it and
  // gets no slash added.
  if (dir.back() != '/' && dir.back() != '\\') dir += '/';
  return CopyOut(dir, buffer, size);
}

extern "C" UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  return CopyOut(platform::WindowsDirectory(), buffer, size);
}
