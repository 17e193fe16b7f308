// PathFopen: the C runtime's fopen under the layer's path rules, with
// Windows' text mode for a mode without "b": a CR LF pair reads as LF, a 0x1A
// ends what can be read, and a written LF becomes CR LF.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <platform_files.h>
#include <platform_paths.h>

#include "handle_objects.h"

namespace {

struct TextFile {
  FILE* raw;
  bool ended;  // a 0x1A was read: nothing after it can be
};

ssize_t ReadText(void* cookie, char* buffer, size_t size) {
  TextFile* file = static_cast<TextFile*>(cookie);
  size_t n = 0;
  while (n < size && !file->ended) {
    int c = std::fgetc(file->raw);
    if (c == EOF) break;
    if (c == 0x1A) {
      file->ended = true;
      break;
    }
    if (c == '\r') {
      int next = std::fgetc(file->raw);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, file->raw);
      }
    }
    buffer[n++] = static_cast<char>(c);
  }
  return std::ferror(file->raw) && n == 0 ? -1 : static_cast<ssize_t>(n);
}

ssize_t WriteText(void* cookie, const char* buffer, size_t size) {
  TextFile* file = static_cast<TextFile*>(cookie);
  for (size_t i = 0; i < size; ++i) {
    if ((buffer[i] == '\n' && std::fputc('\r', file->raw) == EOF) || std::fputc(buffer[i], file->raw) == EOF)
      return i == 0 ? -1 : static_cast<ssize_t>(i);
  }
  return static_cast<ssize_t>(size);
}

int CloseText(void* cookie) {
  TextFile* file = static_cast<TextFile*>(cookie);
  int rc = std::fclose(file->raw);
  delete file;
  return rc;
}

// The C runtime opens a file sharing reading and writing, not deleting, and
// meets the other handles of the file as CreateFileA does. Its stream is no
// handle of the layer: what it holds is not seen by later opens.
bool OpenAllowed(const std::string& native, const char* mode) {
  struct stat st;
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  bool plus = std::strchr(mode, '+') != nullptr;
  bool read = mode[0] == 'r' || plus, write = mode[0] == 'w' || mode[0] == 'a' || plus;
  if (write && (st.st_mode & 0222) == 0) {
    errno = EACCES;  // the read-only attribute
    return false;
  }
  if (!platform::SharingAllows(st.st_dev, st.st_ino, read, write, false, FILE_SHARE_READ | FILE_SHARE_WRITE)) {
    errno = EACCES;
    return false;
  }
  return true;
}

}  // namespace

FILE* PathFopen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::string native = platform::NativePath(path);
  if (!OpenAllowed(native, mode)) return nullptr;
  if (std::strchr(mode, 'b')) return std::fopen(native.c_str(), mode);
  // The same open in binary, under a stream that translates as Windows does.
  std::string binary = std::string(mode) + "b";
  FILE* raw = std::fopen(native.c_str(), binary.c_str());
  if (!raw) return nullptr;
  TextFile* file = new TextFile{raw, false};
  FILE* text = fopencookie(file, mode, cookie_io_functions_t{ReadText, WriteText, nullptr, CloseText});
  if (!text) {
    std::fclose(raw);
    delete file;
  }
  return text;
}
