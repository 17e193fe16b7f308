// Primitives of the KVX writer. A null cursor slot is the counting pass: only
// the counter moves.
#include <convert/kvx_writer.h>

#include <limits>

#include "kvx_write_support.h"

// A null array writes one dword of 0 in place of the data, and a count of 0 or below writes no
// bytes. The product is taken in 64 bits, so 100000 vertices of 65536 bytes (6553600000 bytes) is
// refused instead of wrapping to a small size.
bool WriteVertexData(const unsigned char* vertices, int32_t vertexCount, uint32_t vertexSize, KvxCursor cursor,
                     uint32_t& counter) {
  if (!vertices) return WriteDword(0, cursor, counter);
  uint64_t bytes = vertexCount > 0 ? static_cast<uint64_t>(vertexCount) * vertexSize : 0;
  if (bytes > std::numeric_limits<uint32_t>::max()) return false;
  return WriteBytes(vertices, static_cast<uint32_t>(bytes), cursor, counter);
}

// Each index is two bytes. As with the vertices, a null array writes one zero dword, and
// 2147483648 or more indices pass the 32-bit size limit and are refused.
bool WriteIndexData(const uint16_t* indices, uint32_t count, KvxCursor cursor, uint32_t& counter) {
  if (!indices) return WriteDword(0, cursor, counter);
  uint64_t bytes = static_cast<uint64_t>(count) * 2;
  if (bytes > std::numeric_limits<uint32_t>::max()) return false;
  return WriteBytes(indices, static_cast<uint32_t>(bytes), cursor, counter);
}

// Each value is four bytes. WriteBones only comes here after it has checked that its vertex
// indices are not null, so there the zero-dword path is never taken.
bool WriteDwordArray(const uint32_t* values, uint32_t count, KvxCursor cursor, uint32_t& counter) {
  if (!values) return WriteDword(0, cursor, counter);
  uint64_t bytes = static_cast<uint64_t>(count) * 4;
  if (bytes > std::numeric_limits<uint32_t>::max()) return false;
  return WriteBytes(values, static_cast<uint32_t>(bytes), cursor, counter);
}
