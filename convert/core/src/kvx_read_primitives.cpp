// Bounded primitives of the KVX reader.
#include <cstring>

#include <convert/bounded_bytes.h>
#include <convert/input_cost_budget.h>
#include <convert/kvx_format.h>

#include "kvx_read_support.h"

// The allocation budget is the block size times kKvxReadBytesPerBlockByte, capped at
// kConversionMemoryCeiling. The comparison divides instead of multiplying, so the product is only
// formed when it cannot pass the ceiling.
KvxReadCursor KvxReadCursor::Over(const unsigned char* data, size_t size) {
  KvxReadCursor cursor;
  cursor.data = data;
  cursor.size = size;
  // No block lifts a conversion's memory ceiling.
  const uint64_t bytes = size;
  cursor.allocationBudget = bytes > kConversionMemoryCeiling / kKvxReadBytesPerBlockByte
                                ? kConversionMemoryCeiling
                                : bytes * kKvxReadBytesPerBlockByte;
  return cursor;
}

bool KvxReadCursor::Charge(uint64_t count, uint64_t recordBytes) {
  // Dividing the budget avoids forming an overflowing product. For example, with a budget of 100
  // and 24-byte records, 5 records fail (100 / 24 = 4), while 4 succeed, charge 96 and leave 4. A
  // record size of 0 always succeeds.
  if (recordBytes != 0 && count > allocationBudget / recordBytes) return false;
  allocationBudget -= count * recordBytes;
  return true;
}

namespace {

// The byteCount bytes offset bytes past the cursor, or null when they do not
// all lie in the block. A count past 2^63 reads as negative and is refused.
const uint8_t* SpanAhead(const KvxReadCursor& cursor, uint64_t offset, uint64_t byteCount) {
  // Checking the offset first means position + offset is formed only for offsets inside the block.
  if (offset > cursor.Remaining()) return nullptr;
  return BoundedBytes{cursor.data, cursor.size}.Span(static_cast<int64_t>(cursor.position + offset),
                                                     static_cast<int64_t>(byteCount));
}

}  // namespace

bool ReadBytes(KvxReadCursor& cursor, void* buffer, uint64_t byteCount) {
  // A zero count succeeds without touching the buffer or the position. The position moves only
  // after the copy has succeeded.
  if (byteCount == 0) return true;
  const uint8_t* at = SpanAhead(cursor, 0, byteCount);
  if (!at) return false;
  std::memcpy(buffer, at, byteCount);
  cursor.position += byteCount;
  return true;
}

bool SkipBytes(KvxReadCursor& cursor, uint64_t byteCount) {
  // Skipping 0 bytes needs no range check and leaves the position where it was.
  if (byteCount != 0 && !SpanAhead(cursor, 0, byteCount)) return false;
  cursor.position += byteCount;
  return true;
}

bool PeekDword(const KvxReadCursor& cursor, uint64_t offset, uint32_t* value) {
  const uint8_t* at = SpanAhead(cursor, offset, 4);
  if (!at) return false;
  // The copy is done with memcpy, so an unaligned offset is fine; the value is in the host's byte
  // order.
  std::memcpy(value, at, 4);
  return true;
}

bool ReadDword(KvxReadCursor& cursor, uint32_t* value) { return ReadBytes(cursor, value, 4); }

bool ReadSignedDword(KvxReadCursor& cursor, int32_t* value) { return ReadBytes(cursor, value, 4); }

bool ReadBlockHeader(KvxReadCursor& cursor, uint32_t* code, uint32_t* size) {
  // Checking all 8 bytes first means a failed header never leaves the cursor stopped between code
  // and size.
  if (cursor.Remaining() < 8) return false;
  return ReadDword(cursor, code) && ReadDword(cursor, size);
}

bool ReadByte(KvxReadCursor& cursor, uint8_t* value) {
  uint8_t raw;
  if (!ReadBytes(cursor, &raw, 1)) return false;
  *value = raw != 0 ? 1 : 0;
  return true;
}

// Reads three floats, 12 bytes in all.
bool ReadVector3(KvxReadCursor& cursor, D3DVECTOR* value) {
  float v[3];
  if (!ReadBytes(cursor, v, sizeof v)) return false;
  *value = D3DVECTOR{v[0], v[1], v[2]};
  return true;
}

bool ReadMatrix(KvxReadCursor& cursor, D3DMATRIX* value) { return ReadBytes(cursor, value->m, 64); }

// The 68 bytes are D3DMATERIAL9's four colours of four floats each plus its power float.
bool ReadMaterial(KvxReadCursor& cursor, D3DMATERIAL9* value) { return ReadBytes(cursor, value, 68); }

bool ReadString(KvxReadCursor& cursor, char (&name)[kKvxNameBytes]) {
  uint32_t length;
  size_t start = cursor.position;
  if (!ReadDword(cursor, &length)) return false;
  if (length == 0) return true;
  const uint8_t* text = SpanAhead(cursor, 0, length);
  if (!text) {
    // On a short read, the position goes back to before the length, so a failed string moves
    // nothing.
    cursor.position = start;
    return false;
  }
  // For example, a length of 300 keeps 255 characters plus the terminator, and the cursor still
  // advances 4 + 300 bytes.
  size_t kept = length < kKvxNameBytes - 1 ? length : kKvxNameBytes - 1;
  std::memcpy(name, text, kept);
  name[kept] = '\0';
  cursor.position += length;
  return true;
}

// Depth is raised even when the limit is exceeded, so the destructor's decrement always balances
// it.
ReadNesting::ReadNesting(KvxReadCursor& cursor) : cursor_(cursor), allowed_(++cursor.depth <= kKvxMaxNesting) {}

namespace {
bool BlockStartsAt(const KvxReadCursor& cursor, uint64_t offset, const uint32_t* codes, size_t count) {
  uint32_t code;
  // PeekDword is checked first. Because of that, Remaining() - offset is only computed once the
  // offset is known to lie in the block, and a code is matched only where a full 8-byte header
  // fits.
  if (!PeekDword(cursor, offset, &code) || cursor.Remaining() - offset < 8) return false;
  for (size_t i = 0; i < count; ++i) {
    if (codes[i] == code) return true;
  }
  return false;
}
}  // namespace

// There are three cases, tried in order. First, the counted data followed by an expected block.
// Second, a DWORD 0 followed by an expected block, which is the placeholder. Third, the counted
// data when it fits, with nothing confirmed after it. For example, expected 96 with kMeshIndices
// 96 bytes ahead gives 96.
bool MeasureMeshData(const KvxReadCursor& cursor, uint64_t expected, const uint32_t* nextCodes, size_t nextCount,
                     uint64_t* dataBytes, bool* placeholder) {
  *placeholder = false;
  // The data is taken as the counts say whenever the next block follows it;
  // only a DWORD 0 directly followed by that block is the writer's stand-in
  // for a missing buffer.
  if (expected > 0 && expected <= cursor.Remaining() && BlockStartsAt(cursor, expected, nextCodes, nextCount)) {
    *dataBytes = expected;
    return true;
  }
  uint32_t first;
  if (PeekDword(cursor, 0, &first) && first == 0 && BlockStartsAt(cursor, 4, nextCodes, nextCount)) {
    *dataBytes = 0;
    *placeholder = true;
    return true;
  }
  // The fallback is refused only when the counted bytes are not all held.
  if (expected > cursor.Remaining()) return false;
  *dataBytes = expected;
  return true;
}
