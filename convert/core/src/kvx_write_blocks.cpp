// Block helpers shared by the KVX writer's record writers.
#include <convert/kvx_format.h>

#include "kvx_write_support.h"

namespace {
int g_openStreams = 0;  // one conversion at a time, on the runtime's thread
}  // namespace

WriteNesting::WriteNesting() : allowed_(++g_openStreams <= kKvxMaxNesting) {}
WriteNesting::~WriteNesting() { --g_openStreams; }

bool WriteFixedDword(uint32_t code, uint32_t value, KvxCursor cursor, uint32_t& counter) {
  return WriteBlockHeader(code, 4, cursor, counter) && WriteDword(value, cursor, counter);
}

bool WriteFixedByte(uint32_t code, uint8_t value, KvxCursor cursor, uint32_t& counter) {
  return WriteBlockHeader(code, 1, cursor, counter) && WriteByte(value, cursor, counter);
}

bool WriteNameBlock(uint32_t code, const char* name, KvxCursor cursor, uint32_t& counter) {
  unsigned char* sizeField;
  if (!BeginExactBlock(code, cursor, counter, &sizeField) || !WriteString(name, cursor, counter)) return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

bool WriteExactDword(uint32_t code, uint32_t value, KvxCursor cursor, uint32_t& counter) {
  unsigned char* sizeField;
  if (!BeginExactBlock(code, cursor, counter, &sizeField) || !WriteDword(value, cursor, counter)) return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

bool WriteVectorBlock(uint32_t code, const D3DVECTOR& value, KvxCursor cursor, uint32_t& counter) {
  unsigned char* sizeField;
  if (!BeginExactBlock(code, cursor, counter, &sizeField) || !WriteVector3(value, cursor, counter)) return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

bool WriteMatrixBlock(uint32_t code, const D3DMATRIX& value, KvxCursor cursor, uint32_t& counter) {
  unsigned char* sizeField;
  if (!BeginExactBlock(code, cursor, counter, &sizeField) || !WriteMatrix(value, cursor, counter)) return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

bool WriteEndBlock(KvxCursor cursor, uint32_t& counter) { return WriteBlockHeader(kvx::kEnd, 0, cursor, counter); }
