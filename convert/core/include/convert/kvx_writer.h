// The KVX block writer. Every write function takes the cursor slot and the
// byte counter: it adds what it writes (or would write) to the counter and,
// unless the cursor slot is null (the counting pass), writes at *cursor and
// advances it. The same code therefore sizes the block and then fills it.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include <convert/kvx_records.h>

using KvxCursor = unsigned char**;

// Primitives, inline: the record writers call them for every field of every
// record, twice (counting, then writing).
// Adds bytes to the counter; false when the block would pass 4 GiB.
inline bool AddToCounter(uint32_t& counter, uint64_t bytes) {
  if (bytes > std::numeric_limits<uint32_t>::max() - counter) return false;
  counter += static_cast<uint32_t>(bytes);
  return true;
}

// Always inline: a mesh record holds some forty fields of a few bytes, and a
// call per field (and one to memcpy) cost more than the stores themselves.
[[gnu::always_inline]] inline bool WriteBytes(const void* data, uint32_t byteCount, KvxCursor cursor,
                                              uint32_t& counter) {
  if (!AddToCounter(counter, byteCount)) return false;
  if (cursor && byteCount) {
    std::memcpy(*cursor, data, byteCount);
    *cursor += byteCount;
  }
  return true;
}

inline bool WriteByte(uint8_t value, KvxCursor cursor, uint32_t& counter) {
  return WriteBytes(&value, 1, cursor, counter);
}

inline bool WriteDword(uint32_t value, KvxCursor cursor, uint32_t& counter) {
  return WriteBytes(&value, 4, cursor, counter);
}

inline bool WriteBlockHeader(uint32_t code, uint32_t size, KvxCursor cursor, uint32_t& counter) {
  const uint32_t header[2] = {code, size};
  return WriteBytes(header, sizeof header, cursor, counter);
}

inline bool WriteVector3(const D3DVECTOR& value, KvxCursor cursor, uint32_t& counter) {
  const float values[3] = {value.x, value.y, value.z};
  return WriteBytes(values, sizeof values, cursor, counter);
}

inline bool WriteMatrix(const D3DMATRIX& value, KvxCursor cursor, uint32_t& counter) {
  return WriteBytes(value.m, 64, cursor, counter);
}

inline bool WriteMaterial(const D3DMATERIAL9& value, KvxCursor cursor, uint32_t& counter) {
  return WriteBytes(&value, 68, cursor, counter);
}

inline bool WriteString(const char* text, KvxCursor cursor, uint32_t& counter) {
  // Record names hold at most 255 characters; never read past that.
  uint32_t length = text ? static_cast<uint32_t>(strnlen(text, kKvxNameBytes - 1)) : 0;
  return WriteDword(length, cursor, counter) && WriteBytes(text, length, cursor, counter);
}

bool WriteVertexData(const unsigned char* vertices, int32_t vertexCount, uint32_t vertexSize, KvxCursor cursor,
                     uint32_t& counter);
bool WriteIndexData(const uint16_t* indices, uint32_t count, KvxCursor cursor, uint32_t& counter);
bool WriteDwordArray(const uint32_t* values, uint32_t count, KvxCursor cursor, uint32_t& counter);

// Record writers: each writes its whole stream, end blocks included; a null
// record is an end block alone. They fail only for a record that cannot be
// written faithfully (counts that promise data its buffers lack, nesting
// deeper than kKvxMaxNesting, a block over 4 GiB).
bool WriteFrame(const KvxFrame* frame, KvxCursor cursor, uint32_t& counter);
bool WriteMesh(const KvxMesh* mesh, KvxCursor cursor, uint32_t& counter);
bool WriteBones(const KvxBone* bones, uint32_t count, KvxCursor cursor, uint32_t& counter);
bool WriteTextures(const KvxTexture* textures, uint32_t count, KvxCursor cursor, uint32_t& counter);
bool WriteMultiMaterials(const KvxMultiMaterial* materials, uint32_t count, KvxCursor cursor, uint32_t& counter);
bool WriteAnimation(const KvxAnimation* animation, KvxCursor cursor, uint32_t& counter);
bool WriteBoneMatrices(const KvxAnimation* animation, KvxCursor cursor, uint32_t& counter);
bool WriteAnimationSet(const KvxAnimationSet* set, KvxCursor cursor, uint32_t& counter);
bool WriteKvxFile(const KvxObject* object, KvxCursor cursor, uint32_t& counter);

// Counts, takes one buffer of that size (kept memory) and writes it. On success *block
// owns the buffer (give it back with FreeKvxBlock, or the library's Free) and
// *size is its length. object must not be null. No buffer of the size counted
// throws std::bad_alloc, with nothing held.
bool BuildKvxBlock(const KvxObject* object, unsigned char** block, uint32_t* size);
void FreeKvxBlock(unsigned char* block);
