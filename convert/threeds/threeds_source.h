// The 3DS file as the chunk reader sees it: its bytes, a read position and a
// read limit, the end of the innermost chunk being read. Reads at or past the
// limit return end-of-file bytes (0xFF) and never touch memory beyond it.
#pragma once

#include <cstdint>
#include <memory>

// The file's bytes as the reader state holds them.
struct SourceFile {
  std::unique_ptr<unsigned char[]> bytes;
  uint64_t size = 0;
  uint64_t position = 0;
  uint64_t limit = 0;  // the end of the innermost chunk, at most the bytes held
};

struct ThreedsReaderState;

// Reads the whole file into the reader state and sizes its budget
// by it; false when it is not a regular file, cannot be read whole, or is
// larger than a conversion may hold. The file is closed again before this
// returns.
bool Open3dsFile(ThreedsReaderState& reader, const char* path);
// The read position back at the file's start, for the next pass.
void Rewind3dsFile(ThreedsReaderState& reader);

int Read3dsByte(ThreedsReaderState& reader);
uint16_t Read3dsWord(ThreedsReaderState& reader);
uint32_t Read3dsDword(ThreedsReaderState& reader);
float Read3dsFloat(ThreedsReaderState& reader);
// The start of the chunk whose id the caller has just read.
uint32_t ChunkStartOffset(ThreedsReaderState& reader);
void Seek3dsFile(ThreedsReaderState& reader, uint32_t offset);
uint64_t Position3dsFile(ThreedsReaderState& reader);
// Bytes between the read position and the read limit.
uint64_t BytesLeftInChunk(ThreedsReaderState& reader);

// The chunk being read: its start, its length (cut so that it ends within
// the chunk around it) and the read limit to restore at its end.
struct ChunkSpan {
  uint32_t start;
  uint32_t length;
  uint64_t enclosingLimit;
};
// Called right after a chunk id was read: reads the length and makes the
// chunk's end the read limit.
ChunkSpan BeginChunk(ThreedsReaderState& reader);
// Restores the enclosing limit, seeks behind the chunk, returns its length.
uint32_t EndChunk(ThreedsReaderState& reader, const ChunkSpan& chunk);
// BeginChunk and EndChunk with nothing read between.
uint32_t SkipChunk(ThreedsReaderState& reader);
