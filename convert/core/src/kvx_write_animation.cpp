// Animation-set and animation streams of the KVX writer, and the whole block.
#include <convert/kvx_format.h>
#include <convert/kvx_writer.h>

#include <cstring>
#include <new>

#include "kvx_write_support.h"

namespace {

bool WriteFixedDword(uint32_t code, uint32_t value, KvxCursor cursor, uint32_t& counter) {
  return WriteBlockHeader(code, 4, cursor, counter) && WriteDword(value, cursor, counter);
}

bool WriteNameBlock(uint32_t code, const char* name, KvxCursor cursor, uint32_t& counter) {
  unsigned char* sizeField;
  if (!BeginExactBlock(code, cursor, counter, &sizeField) || !WriteString(name, cursor, counter)) return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

// A count, then (when it is not 0) its opaque key records.
bool WriteKeys(uint32_t countCode, uint32_t count, uint32_t keysCode, const unsigned char* keys, uint32_t keyBytes,
               KvxCursor cursor, uint32_t& counter) {
  if (!WriteFixedDword(countCode, count, cursor, counter)) return false;
  if (count == 0) return true;
  if (!keys) return false;  // a count without its records cannot be written
  uint64_t bytes = static_cast<uint64_t>(count) * keyBytes;
  if (bytes > UINT32_MAX) return false;
  return WriteBlockHeader(keysCode, static_cast<uint32_t>(bytes), cursor, counter) &&
         WriteBytes(keys, static_cast<uint32_t>(bytes), cursor, counter);
}

bool HasBoneMatrixFrames(const KvxAnimation* animation) {
  return animation->frameCount > 0 && animation->matricesPerFrame > 0;
}

bool WriteBoneMatrixBlocks(const KvxAnimation* animation, KvxCursor cursor, uint32_t& counter) {
  if (HasBoneMatrixFrames(animation)) {
    if (!animation->frameMatrices) return false;
    for (int32_t f = 0; f < animation->frameCount; ++f) {
      if (!animation->frameMatrices[f]) return false;
    }
  }
  unsigned char* sizeField;
  bool ok = BeginExactBlock(kvx::kNoBoneMatrices, cursor, counter, &sizeField) &&
            WriteDword(static_cast<uint32_t>(animation->noBoneMatrices), cursor, counter);
  if (!ok) return false;
  EndExactBlock(sizeField, cursor);
  if (!BeginExactBlock(kvx::kVertexBoneIndexCount, cursor, counter, &sizeField) ||
      !WriteDword(animation->vertexBoneIndexCount, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  if (!BeginExactBlock(kvx::kVertexBoneIndices, cursor, counter, &sizeField) ||
      !WriteDwordArray(animation->vertexBoneIndices, animation->vertexBoneIndexCount, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  if (!BeginExactBlock(kvx::kBoneFrameCount, cursor, counter, &sizeField) ||
      !WriteDword(static_cast<uint32_t>(animation->frameCount), cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  if (!BeginExactBlock(kvx::kMatricesPerFrame, cursor, counter, &sizeField) ||
      !WriteDword(static_cast<uint32_t>(animation->matricesPerFrame), cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  if (!BeginExactBlock(kvx::kBoneMatrices, cursor, counter, &sizeField) ||
      !WriteBoneMatrices(animation, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

}  // namespace

bool WriteBoneMatrices(const KvxAnimation* animation, KvxCursor cursor, uint32_t& counter) {
  if (!animation || !HasBoneMatrixFrames(animation)) return true;
  if (!animation->frameMatrices) return false;
  for (int32_t f = 0; f < animation->frameCount; ++f) {
    const D3DMATRIX* frame = animation->frameMatrices[f];
    if (!frame) return false;
    for (int32_t m = 0; m < animation->matricesPerFrame; ++m) {
      if (!WriteMatrix(frame[m], cursor, counter)) return false;
    }
  }
  return true;
}

bool WriteAnimation(const KvxAnimation* animation, KvxCursor cursor, uint32_t& counter) {
  if (!animation) return WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
  WriteNesting nesting;
  if (!nesting.Allowed()) return false;
  bool ok = WriteNameBlock(kvx::kAnimationName, animation->name, cursor, counter) &&
            WriteKeys(kvx::kPositionKeyCount, animation->positionKeyCount, kvx::kPositionKeys,
                      animation->positionKeys, kKvxPositionKeyBytes, cursor, counter) &&
            WriteKeys(kvx::kRotationKeyCount, animation->rotationKeyCount, kvx::kRotationKeys,
                      animation->rotationKeys, kKvxRotationKeyBytes, cursor, counter) &&
            WriteKeys(kvx::kScaleKeyCount, animation->scaleKeyCount, kvx::kScaleKeys, animation->scaleKeys,
                      kKvxScaleKeyBytes, cursor, counter) &&
            WriteKeys(kvx::kMatrixKeyCount, animation->matrixKeyCount, kvx::kMatrixKeys, animation->matrixKeys,
                      kKvxMatrixKeyBytes, cursor, counter);
  if (ok && animation->noBoneMatrices == 0) ok = WriteBoneMatrixBlocks(animation, cursor, counter);
  if (ok && animation->next) {
    unsigned char* sizeField;
    ok = BeginExactBlock(kvx::kAnimationNext, cursor, counter, &sizeField) &&
         WriteAnimation(animation->next, cursor, counter);
    if (ok) EndExactBlock(sizeField, cursor);
  }
  return ok && WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
}

bool WriteAnimationSet(const KvxAnimationSet* set, KvxCursor cursor, uint32_t& counter) {
  if (!set) return WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
  WriteNesting nesting;
  if (!nesting.Allowed()) return false;
  bool ok = WriteNameBlock(kvx::kSetName, set->name, cursor, counter) &&
            WriteFixedDword(kvx::kSetLength, set->length, cursor, counter);
  if (ok && set->firstAnimation) {
    unsigned char* sizeField;
    ok = BeginExactBlock(kvx::kSetFirstAnimation, cursor, counter, &sizeField) &&
         WriteAnimation(set->firstAnimation, cursor, counter);
    if (ok) EndExactBlock(sizeField, cursor);
  }
  return ok && WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
}

bool WriteKvxFile(const KvxObject* object, KvxCursor cursor, uint32_t& counter) {
  if (!object) return false;
  bool ok = WriteString(kKvxMagic, cursor, counter) && WriteDword(1, cursor, counter) &&
            WriteDword(0, cursor, counter) && WriteDword(0, cursor, counter);
  unsigned char* sizeField;
  if (!ok || !BeginExactBlock(kvx::kRootFrame, cursor, counter, &sizeField) ||
      !WriteFrame(object->rootFrame, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  if (!BeginExactBlock(kvx::kAnimationSetBlock, cursor, counter, &sizeField) ||
      !WriteAnimationSet(object->animationSet, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

bool BuildKvxBlock(const KvxObject* object, unsigned char** block, uint32_t* size) {
  if (!object || !block || !size) return false;
  uint32_t counted = 0;
  if (!WriteKvxFile(object, nullptr, counted)) return false;
  unsigned char* buffer = new (std::nothrow) unsigned char[counted];
  if (!buffer) return false;
  unsigned char* cursor = buffer;
  uint32_t written = 0;
  // The passes run the same code over the same object; a mismatch would mean
  // the object changed underneath, and the block is not handed out then.
  if (!WriteKvxFile(object, &cursor, written) || written != counted || cursor != buffer + counted) {
    delete[] buffer;
    return false;
  }
  *block = buffer;
  *size = counted;
  return true;
}

void FreeKvxBlock(unsigned char* block) { delete[] block; }
