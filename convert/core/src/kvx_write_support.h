// Helpers shared by the writer's files.
#pragma once

#include <convert/kvx_format.h>
#include <convert/kvx_writer.h>

#include <cstring>

// A block whose size is the exact count of the bytes after its size field:
// Begin remembers where that field lies (writing pass only) and writes the
// header with size 0; End stores the count there.
inline bool BeginExactBlock(uint32_t code, KvxCursor cursor, uint32_t& counter, unsigned char** sizeField) {
  *sizeField = cursor ? *cursor + 4 : nullptr;
  return WriteBlockHeader(code, 0, cursor, counter);
}

inline void EndExactBlock(unsigned char* sizeField, KvxCursor cursor) {
  if (!sizeField || !cursor) return;
  uint32_t size = static_cast<uint32_t>(*cursor - sizeField - 4);
  std::memcpy(sizeField, &size, 4);
}

// Blocks of fixed shape: a constant size (4 or 1), or an exact size patched
// after the payload. Inline, as the primitives, for the same reason.
inline bool WriteFixedDword(uint32_t code, uint32_t value, KvxCursor cursor, uint32_t& counter) {
  const uint32_t block[3] = {code, 4, value};
  return WriteBytes(block, sizeof block, cursor, counter);
}

inline bool WriteFixedByte(uint32_t code, uint8_t value, KvxCursor cursor, uint32_t& counter) {
  // Header and byte in one write: a mesh has about ten of these.
  unsigned char block[9];
  const uint32_t header[2] = {code, 1};
  std::memcpy(block, header, sizeof header);
  block[8] = value;
  return WriteBytes(block, sizeof block, cursor, counter);
}

inline bool WriteNameBlock(uint32_t code, const char* name, KvxCursor cursor, uint32_t& counter) {
  unsigned char* sizeField;
  if (!BeginExactBlock(code, cursor, counter, &sizeField) || !WriteString(name, cursor, counter)) return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

inline bool WriteVectorBlock(uint32_t code, const D3DVECTOR& value, KvxCursor cursor, uint32_t& counter) {
  const uint32_t header[2] = {code, 12};
  return WriteBytes(header, sizeof header, cursor, counter) && WriteVector3(value, cursor, counter);
}

inline bool WriteMatrixBlock(uint32_t code, const D3DMATRIX& value, KvxCursor cursor, uint32_t& counter) {
  const uint32_t header[2] = {code, 64};
  return WriteBytes(header, sizeof header, cursor, counter) && WriteMatrix(value, cursor, counter);
}

inline bool WriteEndBlock(KvxCursor cursor, uint32_t& counter) { return WriteBlockHeader(kvx::kEnd, 0, cursor, counter); }

// Counts the streams now open; refuses more than kKvxMaxNesting.
class WriteNesting {
 public:
  WriteNesting();
  ~WriteNesting();
  WriteNesting(const WriteNesting&) = delete;
  WriteNesting& operator=(const WriteNesting&) = delete;
  bool Allowed() const { return allowed_; }

 private:
  bool allowed_;
};
