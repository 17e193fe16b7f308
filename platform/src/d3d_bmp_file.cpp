#include "d3d_bmp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace platform::d3d {
namespace {

constexpr uint32_t kHeaderBytes = 14 + 108;
// Rows handed to one writev; the system takes at most IOV_MAX entries.
constexpr int kRowsPerWrite = IOV_MAX - 1;

void PutWord(unsigned char*& at, uint16_t v) {
  for (int i = 0; i < 2; ++i) *at++ = static_cast<unsigned char>(v >> (8 * i));
}

void PutDword(unsigned char*& at, uint32_t v) {
  for (int i = 0; i < 4; ++i) *at++ = static_cast<unsigned char>(v >> (8 * i));
}

// BITMAPV4 header with explicit masks: viewers then read the fourth byte as
// alpha instead of ignoring it.
void PutHeader(unsigned char (&header)[kHeaderBytes], uint32_t width, uint32_t height) {
  const uint32_t pixelBytes = width * height * 4;
  unsigned char* at = header;
  *at++ = 'B';
  *at++ = 'M';
  PutDword(at, kHeaderBytes + pixelBytes);
  PutDword(at, 0);
  PutDword(at, kHeaderBytes);
  PutDword(at, 108);
  PutDword(at, width);
  PutDword(at, height);  // positive: rows bottom to top
  PutWord(at, 1);
  PutWord(at, 32);
  PutDword(at, 3);  // BI_BITFIELDS
  PutDword(at, pixelBytes);
  PutDword(at, 2835);
  PutDword(at, 2835);
  PutDword(at, 0);
  PutDword(at, 0);
  PutDword(at, 0x00FF0000u);  // red
  PutDword(at, 0x0000FF00u);  // green
  PutDword(at, 0x000000FFu);  // blue
  PutDword(at, 0xFF000000u);  // alpha
  PutDword(at, 0x73524742u);  // "sRGB"
  for (int i = 0; i < 12; ++i) PutDword(at, 0);  // endpoints and gamma
}

// Writes every byte the entries hold, going on after a short write.
bool WriteEntries(int fd, iovec* entries, int count) {
  while (count > 0) {
    ssize_t done = writev(fd, entries, count);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    auto left = static_cast<size_t>(done);
    while (count > 0 && left >= entries->iov_len) {
      left -= entries->iov_len;
      ++entries;
      --count;
    }
    if (count > 0) {
      entries->iov_base = static_cast<unsigned char*>(entries->iov_base) + left;
      entries->iov_len -= left;
    }
  }
  return true;
}

struct FreeBytes {
  void operator()(unsigned char* bytes) const { std::free(bytes); }
};

}  // namespace

bool WriteBmpFile(const char* nativePath, const unsigned char* texels, uint32_t width, uint32_t height,
                  uint32_t pitch) {
  unsigned char header[kHeaderBytes];
  PutHeader(header, width, height);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // The rows come straight from the texels, bottom row first; a level never
  // filled reads as zeros.
  std::unique_ptr<unsigned char, FreeBytes> zeros;
  if (!texels) {
    zeros.reset(static_cast<unsigned char*>(std::calloc(rowBytes > 0 ? rowBytes : 1, 1)));
    if (!zeros) return false;
  }

  auto rowAt = [&](uint32_t row) { return texels ? texels + static_cast<size_t>(row) * pitch : zeros.get(); };
  // The old file is written over and cut to the new length, as the platform
  // saves over a file. Not truncated first: ext4 writes a file truncated to
  // nothing and refilled through to the disk at close, milliseconds per
  // texture; nor removed and made anew, which costs the old inode's eviction.
  // Not blocking on a pipe of that name; only a regular file is saved over.
  int fd = open(nativePath, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat status;
  const off_t total = static_cast<off_t>(kHeaderBytes + uint64_t{rowBytes} * height);
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return false;
  }
  iovec entries[kRowsPerWrite + 1];
  entries[0] = {header, kHeaderBytes};
  int count = 1;
  bool written = true;
  for (uint32_t row = height; written && row-- > 0;) {
    entries[count++] = {const_cast<unsigned char*>(rowAt(row)), rowBytes};
    if (count == kRowsPerWrite + 1 || row == 0) {
      written = WriteEntries(fd, entries, count);
      count = 0;
    }
  }
  if (count > 0 && written) written = WriteEntries(fd, entries, count);  // a texture without rows
  if (written && status.st_size > total) written = ftruncate(fd, total) == 0;
  return close(fd) == 0 && written;
}

}  // namespace platform::d3d
