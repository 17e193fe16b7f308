/*
 * Holds the whole 3DS file in memory and reads little-endian bytes, words, dwords and floats from
 * it, each bounded by a read limit. BeginChunk, called right after a chunk id, reads the chunk's
 * length and narrows the limit to the chunk's end. EndChunk restores the enclosing limit and seeks
 * behind the chunk, so nested handlers must pair the two calls. Reads at or past the limit give
 * 0xFF bytes, and Rewind3dsFile sets position and limit back for the second pass.
 */
#include "threeds_source.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <convert/bounded_bytes.h>
#include <convert/whole_file.h>

#include "threeds_reader_state.h"

bool Open3dsFile(ThreedsReaderState& reader, const char* path) {
  SourceFile& source = reader.source;
  // Cleared first, so a failed open leaves no bytes of an earlier file.
  source = SourceFile{};
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
  auto hold = [&bytes](size_t wanted) {
    // An empty file still gets a one-byte buffer, so the pointer is not null while size stays 0.
    bytes = std::make_unique_for_overwrite<unsigned char[]>(wanted == 0 ? 1 : wanted);
    return bytes.get();
  };
  if (!ReadWholeFile(path, hold, &size)) return false;
  // The file's bytes are the budget's from the start.
  reader.budget = InputCostBudget(size);
  source.bytes = std::move(bytes);
  source.size = size;
  source.limit = size;
  return true;
}

void Rewind3dsFile(ThreedsReaderState& reader) {
  SourceFile& source = reader.source;
  source.position = 0;
  source.limit = source.size;
}

namespace {

// The bytes up to the innermost chunk's end.
BoundedBytes HeldBytes(ThreedsReaderState& reader) {
  const SourceFile& source = reader.source;
  return BoundedBytes{source.bytes.get(), static_cast<size_t>(source.limit)};
}

}  // namespace

int Read3dsByte(ThreedsReaderState& reader) {
  SourceFile& source = reader.source;
  // The position advances even when the byte lies past the limit, so each failed read moves it by
  // one.
  const uint8_t* at = HeldBytes(reader).Span(static_cast<int64_t>(source.position++), 1);
  return at ? *at : EOF;
}

// Words and dwords wholly before the limit are read in one step; the others
// byte by byte, end-of-file bytes included.
uint16_t Read3dsWord(ThreedsReaderState& reader) {
  SourceFile& source = reader.source;
  if (const uint8_t* at = HeldBytes(reader).Span(static_cast<int64_t>(source.position), 2)) {
    source.position += 2;
    // Bytes 0x4D 0x4D give 0x4D4D, the main chunk id.
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
  }
  // A word that straddles the limit keeps its real low byte and gets 0xFF as its high byte.
  unsigned low = static_cast<unsigned>(Read3dsByte(reader)) & 0xFFu;
  unsigned high = static_cast<unsigned>(Read3dsByte(reader)) & 0xFFu;
  return static_cast<uint16_t>(low | (high << 8));
}

uint32_t Read3dsDword(ThreedsReaderState& reader) {
  SourceFile& source = reader.source;
  if (const uint8_t* at = HeldBytes(reader).Span(static_cast<int64_t>(source.position), 4)) {
    source.position += 4;
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
  }
  uint32_t low = Read3dsWord(reader);
  uint32_t high = Read3dsWord(reader);
  return low | (high << 16);
}

float Read3dsFloat(ThreedsReaderState& reader) {
  uint32_t bits = Read3dsDword(reader);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

uint32_t ChunkStartOffset(ThreedsReaderState& reader) {
  SourceFile& source = reader.source;
  // The id just read is two bytes wide; a position below 2 clamps to 0.
  return source.position < 2 ? 0 : static_cast<uint32_t>(source.position - 2);
}

void Seek3dsFile(ThreedsReaderState& reader, uint32_t offset) { reader.source.position = offset; }

uint64_t Position3dsFile(ThreedsReaderState& reader) { return reader.source.position; }

uint64_t BytesLeftInChunk(ThreedsReaderState& reader) {
  SourceFile& source = reader.source;
  return source.position >= source.limit ? 0 : source.limit - source.position;
}

ChunkSpan BeginChunk(ThreedsReaderState& reader) {
  SourceFile& source = reader.source;
  ChunkSpan chunk;
  chunk.start = ChunkStartOffset(reader);
  chunk.enclosingLimit = source.limit;
  // The length counts from the chunk's start, so it includes the id and length fields. A chunk at
  // 100 claiming 20 bytes ends at 120; inside a limit of 110 it is cut to end at 110, length 10.
  uint64_t end = static_cast<uint64_t>(chunk.start) + Read3dsDword(reader);
  // A chunk that claims more than the chunk around it holds is cut there.
  if (end > source.limit) end = source.limit < chunk.start ? chunk.start : source.limit;
  chunk.length = static_cast<uint32_t>(end - chunk.start);
  source.limit = end;
  return chunk;
}

uint32_t EndChunk(ThreedsReaderState& reader, const ChunkSpan& chunk) {
  SourceFile& source = reader.source;
  source.limit = chunk.enclosingLimit;
  // Seeks behind the chunk whatever the handler read, so a handler that reads too little or too
  // much still leaves the caller at the next chunk.
  source.position = static_cast<uint64_t>(chunk.start) + chunk.length;
  return chunk.length;
}

uint32_t SkipChunk(ThreedsReaderState& reader) { return EndChunk(reader, BeginChunk(reader)); }
