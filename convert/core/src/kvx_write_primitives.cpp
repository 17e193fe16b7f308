// Primitives of the KVX writer. A null cursor slot is the counting pass: only
// the counter moves.
#include <convert/kvx_writer.h>

#include <cstring>
#include <limits>

#include "kvx_write_support.h"

bool AddToCounter(uint32_t& counter, uint64_t bytes) {
  if (bytes > std::numeric_limits<uint32_t>::max() - counter) return false;  // block would pass 4 GiB
  counter += static_cast<uint32_t>(bytes);
  return true;
}

bool WriteBytes(const void* data, uint32_t byteCount, KvxCursor cursor, uint32_t& counter) {
  if (!AddToCounter(counter, byteCount)) return false;
  if (cursor && byteCount) {
    std::memcpy(*cursor, data, byteCount);
    *cursor += byteCount;
  }
  return true;
}

bool WriteByte(uint8_t value, KvxCursor cursor, uint32_t& counter) {
  return WriteBytes(&value, 1, cursor, counter);
}

bool WriteDword(uint32_t value, KvxCursor cursor, uint32_t& counter) {
  return WriteBytes(&value, 4, cursor, counter);
}

bool WriteBlockHeader(uint32_t code, uint32_t size, KvxCursor cursor, uint32_t& counter) {
  return WriteDword(code, cursor, counter) && WriteDword(size, cursor, counter);
}

bool WriteVector3(const D3DVECTOR& value, KvxCursor cursor, uint32_t& counter) {
  const float values[3] = {value.x, value.y, value.z};
  return WriteBytes(values, sizeof values, cursor, counter);
}

bool WriteMatrix(const D3DMATRIX& value, KvxCursor cursor, uint32_t& counter) {
  return WriteBytes(value.m, 64, cursor, counter);
}

bool WriteMaterial(const D3DMATERIAL9& value, KvxCursor cursor, uint32_t& counter) {
  return WriteBytes(&value, 68, cursor, counter);
}

bool WriteString(const char* text, KvxCursor cursor, uint32_t& counter) {
  // Record names hold at most 255 characters; never read past that.
  uint32_t length = text ? static_cast<uint32_t>(strnlen(text, kKvxNameBytes - 1)) : 0;
  return WriteDword(length, cursor, counter) && WriteBytes(text, length, cursor, counter);
}

bool WriteVertexData(const unsigned char* vertices, int32_t vertexCount, uint32_t vertexSize, KvxCursor cursor,
                     uint32_t& counter) {
  if (!vertices) return WriteDword(0, cursor, counter);
  uint64_t bytes = vertexCount > 0 ? static_cast<uint64_t>(vertexCount) * vertexSize : 0;
  if (bytes > std::numeric_limits<uint32_t>::max()) return false;
  return WriteBytes(vertices, static_cast<uint32_t>(bytes), cursor, counter);
}

bool WriteIndexData(const uint16_t* indices, uint32_t count, KvxCursor cursor, uint32_t& counter) {
  if (!indices) return WriteDword(0, cursor, counter);
  uint64_t bytes = static_cast<uint64_t>(count) * 2;
  if (bytes > std::numeric_limits<uint32_t>::max()) return false;
  return WriteBytes(indices, static_cast<uint32_t>(bytes), cursor, counter);
}

bool WriteDwordArray(const uint32_t* values, uint32_t count, KvxCursor cursor, uint32_t& counter) {
  if (!values) return WriteDword(0, cursor, counter);
  uint64_t bytes = static_cast<uint64_t>(count) * 4;
  if (bytes > std::numeric_limits<uint32_t>::max()) return false;
  return WriteBytes(values, static_cast<uint32_t>(bytes), cursor, counter);
}

bool BeginExactBlock(uint32_t code, KvxCursor cursor, uint32_t& counter, unsigned char** sizeField) {
  *sizeField = cursor ? *cursor + 4 : nullptr;
  return WriteBlockHeader(code, 0, cursor, counter);
}

void EndExactBlock(unsigned char* sizeField, KvxCursor cursor) {
  if (!sizeField || !cursor) return;
  uint32_t size = static_cast<uint32_t>(*cursor - sizeField - 4);
  std::memcpy(sizeField, &size, 4);
}
