#include "threeds_source.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <convert/bounded_bytes.h>
#include <convert/whole_file.h>

#include "threeds_reader_state.h"

bool Open3dsFile(const char* path) {
  SourceFile& source = Source();
  source = SourceFile{};
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
  auto hold = [&bytes](size_t wanted) {
    bytes = std::make_unique_for_overwrite<unsigned char[]>(wanted == 0 ? 1 : wanted);
    return bytes.get();
  };
  if (!ReadWholeFile(path, hold, &size)) return false;
  // The file's bytes are the budget's from the start.
  ReaderBudget() = InputCostBudget(size);
  source.bytes = std::move(bytes);
  source.size = size;
  source.limit = size;
  return true;
}

void Rewind3dsFile() {
  SourceFile& source = Source();
  source.position = 0;
  source.limit = source.size;
}

namespace {

// The bytes up to the innermost chunk's end.
BoundedBytes HeldBytes() {
  const SourceFile& source = Source();
  return BoundedBytes{source.bytes.get(), static_cast<size_t>(source.limit)};
}

}  // namespace

int Read3dsByte() {
  SourceFile& source = Source();
  const uint8_t* at = HeldBytes().Span(static_cast<int64_t>(source.position++), 1);
  return at ? *at : EOF;
}

// Words and dwords wholly before the limit are read in one step; the others
// byte by byte, end-of-file bytes included.
uint16_t Read3dsWord() {
  SourceFile& source = Source();
  if (const uint8_t* at = HeldBytes().Span(static_cast<int64_t>(source.position), 2)) {
    source.position += 2;
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
  }
  unsigned low = static_cast<unsigned>(Read3dsByte()) & 0xFFu;
  unsigned high = static_cast<unsigned>(Read3dsByte()) & 0xFFu;
  return static_cast<uint16_t>(low | (high << 8));
}

uint32_t Read3dsDword() {
  SourceFile& source = Source();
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
  SourceFile& source = Source();
  return source.position < 2 ? 0 : static_cast<uint32_t>(source.position - 2);
}

void Seek3dsFile(uint32_t offset) { Source().position = offset; }

uint64_t Position3dsFile() { return Source().position; }

uint64_t BytesLeftInChunk() {
  SourceFile& source = Source();
  return source.position >= source.limit ? 0 : source.limit - source.position;
}

ChunkSpan BeginChunk() {
  SourceFile& source = Source();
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
  SourceFile& source = Source();
  source.limit = chunk.enclosingLimit;
  source.position = static_cast<uint64_t>(chunk.start) + chunk.length;
  return chunk.length;
}

uint32_t SkipChunk() { return EndChunk(BeginChunk()); }
