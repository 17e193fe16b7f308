// The reader's bounded primitives: each reads at the cursor and advances it,
// or fails without moving when the bytes are not there.
#pragma once

#include <cstdint>

#include <convert/kvx_reader.h>

bool ReadBlockHeader(KvxReadCursor& cursor, uint32_t* code, uint32_t* size);
bool ReadByte(KvxReadCursor& cursor, uint8_t* value);  // any non-zero byte is 1
bool ReadDword(KvxReadCursor& cursor, uint32_t* value);
bool ReadSignedDword(KvxReadCursor& cursor, int32_t* value);
bool ReadVector3(KvxReadCursor& cursor, D3DVECTOR* value);
bool ReadMatrix(KvxReadCursor& cursor, D3DMATRIX* value);
bool ReadMaterial(KvxReadCursor& cursor, D3DMATERIAL9* value);
bool ReadBytes(KvxReadCursor& cursor, void* buffer, uint64_t byteCount);
bool SkipBytes(KvxReadCursor& cursor, uint64_t byteCount);
// The first 255 characters and a terminator; the cursor moves past all of
// them. Length 0 leaves the name as it was.
bool ReadString(KvxReadCursor& cursor, char (&name)[kKvxNameBytes]);
// The 32-bit value at offset bytes ahead of the cursor, without moving.
bool PeekDword(const KvxReadCursor& cursor, uint64_t offset, uint32_t* value);

// Reads byteCount bytes into a new T[] of count elements stored in *field;
// the field must be empty. Byte count 0 stores nothing.
template <typename T>
bool ReadNewArray(KvxReadCursor& cursor, T** field, uint64_t count) {
  if (*field) return false;  // a second copy of the same data block
  if (count == 0) return true;
  if (count * sizeof(T) > cursor.Remaining() || !cursor.Charge(count, sizeof(T))) return false;
  T* buffer = new T[count];
  if (!ReadBytes(cursor, buffer, count * sizeof(T))) {
    delete[] buffer;
    return false;
  }
  *field = buffer;
  return true;
}

// Counts a stream as open while it is read; refuses deeper nesting than
// kKvxMaxNesting.
class ReadNesting {
 public:
  explicit ReadNesting(KvxReadCursor& cursor);
  ~ReadNesting() { --cursor_.depth; }
  ReadNesting(const ReadNesting&) = delete;
  ReadNesting& operator=(const ReadNesting&) = delete;
  bool Allowed() const { return allowed_; }

 private:
  KvxReadCursor& cursor_;
  bool allowed_;
};

// The data blocks 115 and 116 hold `expected` bytes, or, where the writer had
// no buffer, one DWORD 0 in their place. Returns the number of payload bytes
// to take as data (0 with *placeholder set for the DWORD 0), or false when
// neither fits the bytes held.
bool MeasureMeshData(const KvxReadCursor& cursor, uint64_t expected, const uint32_t* nextCodes, size_t nextCount,
                     uint64_t* dataBytes, bool* placeholder);

// A list of exactly count records, or its end block alone (array left null).
bool ParseBones(KvxBone** bones, uint32_t count, KvxReadCursor& cursor);
bool ParseTextures(KvxTexture** textures, uint32_t count, KvxReadCursor& cursor);
bool ParseMultiMaterials(KvxMultiMaterial** materials, uint32_t count, KvxReadCursor& cursor);

// The record loops, for callers that have read the first block header.
bool ReadFrameBlocks(KvxFrame& frame, KvxReadCursor& cursor, uint32_t code, uint32_t size);
