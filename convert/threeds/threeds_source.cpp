#include "threeds_source.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <platform_files.h>
#include <windows.h>

namespace {

struct SourceFile {
  std::vector<unsigned char> bytes;
  uint64_t position = 0;
  uint64_t limit = 0;
};

SourceFile source;

}  // namespace

bool Open3dsFile(const char* path) {
  Close3dsFile();
  FILE* file = PathFopen(path, "rb");
  if (file == nullptr) return false;
  unsigned char piece[65536];
  size_t got;
  // Chunk offsets are 32-bit, so nothing beyond 4 GiB could be addressed.
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0 && source.bytes.size() < 0xFFFFFFFFu) {
    source.bytes.insert(source.bytes.end(), piece, piece + got);
  }
  std::fclose(file);
  if (source.bytes.size() > 0xFFFFFFFFu) source.bytes.resize(0xFFFFFFFFu);
  source.limit = source.bytes.size();
  return true;
}

void Close3dsFile() {
  source.bytes.clear();
  source.bytes.shrink_to_fit();
  source.position = 0;
  source.limit = 0;
}

int Read3dsByte() {
  uint64_t at = source.position++;
  if (at >= source.limit) return EOF;
  return source.bytes[at];
}

uint16_t Read3dsWord() {
  unsigned low = static_cast<unsigned>(Read3dsByte()) & 0xFFu;
  unsigned high = static_cast<unsigned>(Read3dsByte()) & 0xFFu;
  return static_cast<uint16_t>(low | (high << 8));
}

uint32_t Read3dsDword() {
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
