// Helpers shared by the writer's files.
#pragma once

#include <convert/kvx_writer.h>

// Adds bytes to the counter; false when the block would pass 4 GiB.
bool AddToCounter(uint32_t& counter, uint64_t bytes);

// A block whose size is the exact count of the bytes after its size field:
// Begin remembers where that field lies (writing pass only) and writes the
// header with size 0; End stores the count there.
bool BeginExactBlock(uint32_t code, KvxCursor cursor, uint32_t& counter, unsigned char** sizeField);
void EndExactBlock(unsigned char* sizeField, KvxCursor cursor);

// Blocks of fixed shape: a constant size (4 or 1), or an exact size patched
// after the payload.
bool WriteFixedDword(uint32_t code, uint32_t value, KvxCursor cursor, uint32_t& counter);
bool WriteFixedByte(uint32_t code, uint8_t value, KvxCursor cursor, uint32_t& counter);
bool WriteNameBlock(uint32_t code, const char* name, KvxCursor cursor, uint32_t& counter);
bool WriteExactDword(uint32_t code, uint32_t value, KvxCursor cursor, uint32_t& counter);
bool WriteVectorBlock(uint32_t code, const D3DVECTOR& value, KvxCursor cursor, uint32_t& counter);
bool WriteMatrixBlock(uint32_t code, const D3DMATRIX& value, KvxCursor cursor, uint32_t& counter);
bool WriteEndBlock(KvxCursor cursor, uint32_t& counter);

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
