#include "threeds_source.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <convert/bounded_bytes.h>
#include <windows.h>

#include "threeds_reader_state.h"

namespace {

constexpr uint64_t kMostBytes = 0xFFFFFFFFu;  // chunk offsets are 32-bit

// Closes the file on every way out.
struct OpenFile {
  HANDLE handle;
  ~OpenFile() { CloseHandle(handle); }
};

}  // namespace

bool Open3dsFile(const char* path) {
  SourceFile& source = Source();
  source = SourceFile{};
  HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  OpenFile file{handle};
  // A folder, pipe or device is no scene: a pipe could keep a read waiting
  // for ever or hand over more than any file holds.
  if (GetFileType(handle) != FILE_TYPE_DISK) return false;
  DWORD high = 0;
  SetLastError(ERROR_SUCCESS);
  const DWORD low = GetFileSize(handle, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return false;
  const uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
  if (size > kMostBytes || size > SIZE_MAX) return false;
  InputCostBudget& budget = ReaderBudget();
  budget = InputCostBudget(size);
  if (!budget.Charge(size, 1, "the file's bytes")) return false;
  auto bytes = std::make_unique_for_overwrite<unsigned char[]>(size == 0 ? 1 : static_cast<size_t>(size));
  uint64_t got = 0;
  while (got < size) {
    const uint64_t left = size - got;
    const DWORD piece = left < 0x40000000u ? static_cast<DWORD>(left) : 0x40000000u;
    DWORD read = 0;
    if (!ReadFile(handle, bytes.get() + got, piece, &read, nullptr) || read == 0) return false;
    got += read;
  }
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
