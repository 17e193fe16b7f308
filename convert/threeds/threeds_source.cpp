#include "threeds_source.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <convert/bounded_bytes.h>
#include <platform_files.h>
#include <windows.h>

#include "threeds_kept_arrays.h"

namespace {

constexpr uint64_t kMostBytes = 0xFFFFFFFFu;  // chunk offsets are 32-bit

struct SourceFile {
  // Both passes of a conversion read the file into the same memory.
  KeptArray memory;
  const unsigned char* bytes = nullptr;
  uint64_t position = 0;
  uint64_t limit = 0;  // the end of the innermost chunk, at most the bytes held
};

SourceFile source;

// What the file says it holds, or -1 when it cannot say.
long FileSize(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

// Up to kMostBytes of a file of unknown size, in pieces.
std::vector<unsigned char> ReadPieces(FILE* file) {
  std::vector<unsigned char> bytes;
  unsigned char piece[65536];
  size_t got;
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0 && bytes.size() < kMostBytes) {
    bytes.insert(bytes.end(), piece, piece + got);
  }
  if (bytes.size() > kMostBytes) bytes.resize(kMostBytes);
  return bytes;
}

}  // namespace

bool Open3dsFile(const char* path) {
  Close3dsFile();
  FILE* file = PathFopen(path, "rb");
  if (file == nullptr) return false;
  const long size = FileSize(file);
  unsigned char* held = nullptr;
  if (size >= 0) {
    // One buffer of the file's size (its pages made present when it is new)
    // that the read fills.
    // long is 32 bits on Windows: the size always fits size_t there.
    const size_t wanted =
        static_cast<size_t>(static_cast<uint64_t>(size) < kMostBytes ? static_cast<uint64_t>(size) : kMostBytes);
    held = static_cast<unsigned char*>(source.memory.Take(wanted));
    if (held != nullptr) source.limit = std::fread(held, 1, wanted, file);
  } else {
    std::vector<unsigned char> bytes = ReadPieces(file);
    held = static_cast<unsigned char*>(source.memory.Take(bytes.size()));
    if (held != nullptr && !bytes.empty()) std::memcpy(held, bytes.data(), bytes.size());
    if (held != nullptr) source.limit = bytes.size();
  }
  std::fclose(file);
  if (held == nullptr) return false;
  source.bytes = held;
  return true;
}

void Close3dsFile() {
  source.bytes = nullptr;
  source.position = 0;
  source.limit = 0;
}

namespace {

// The bytes up to the innermost chunk's end.
BoundedBytes HeldBytes() { return BoundedBytes{source.bytes, static_cast<size_t>(source.limit)}; }

}  // namespace

int Read3dsByte() {
  const uint8_t* at = HeldBytes().Span(static_cast<int64_t>(source.position++), 1);
  return at ? *at : EOF;
}

// Words and dwords wholly before the limit are read in one step; the others
// byte by byte, end-of-file bytes included.
uint16_t Read3dsWord() {
  if (const uint8_t* at = HeldBytes().Span(static_cast<int64_t>(source.position), 2)) {
    source.position += 2;
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
  }
  unsigned low = static_cast<unsigned>(Read3dsByte()) & 0xFFu;
  unsigned high = static_cast<unsigned>(Read3dsByte()) & 0xFFu;
  return static_cast<uint16_t>(low | (high << 8));
}

uint32_t Read3dsDword() {
  if (const uint8_t* at = HeldBytes().Span(static_cast<int64_t>(source.position), 4)) {
    source.position += 4;
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
  }
  uint32_t low = Read3dsWord();
  uint32_t high = Read3dsWord();
  return low | (high << 16);
}

float Read3dsFloat() {
  uint32_t bits = Read3dsDword();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

uint32_t ChunkStartOffset() {
  return source.position < 2 ? 0 : static_cast<uint32_t>(source.position - 2);
}

void Seek3dsFile(uint32_t offset) { source.position = offset; }

uint64_t Position3dsFile() { return source.position; }

uint64_t BytesLeftInChunk() {
  return source.position >= source.limit ? 0 : source.limit - source.position;
}

ChunkSpan BeginChunk() {
  ChunkSpan chunk;
  chunk.start = ChunkStartOffset();
  chunk.enclosingLimit = source.limit;
  uint64_t end = static_cast<uint64_t>(chunk.start) + Read3dsDword();
  // A chunk that claims more than the chunk around it holds is cut there.
  if (end > source.limit) end = source.limit < chunk.start ? chunk.start : source.limit;
  chunk.length = static_cast<uint32_t>(end - chunk.start);
  source.limit = end;
  return chunk;
}

uint32_t EndChunk(const ChunkSpan& chunk) {
  source.limit = chunk.enclosingLimit;
  source.position = static_cast<uint64_t>(chunk.start) + chunk.length;
  return chunk.length;
}

uint32_t SkipChunk() { return EndChunk(BeginChunk()); }
