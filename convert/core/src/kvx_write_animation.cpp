// Animation-set and animation streams of the KVX writer.
#include <cstdint>

#include <convert/kvx_format.h>
#include <convert/kvx_writer.h>

#include "kvx_write_support.h"

namespace {

// A count, then (when it is not 0) its opaque key records.
bool WriteKeys(uint32_t countCode, uint32_t count, uint32_t keysCode, const unsigned char* keys, uint32_t keyBytes,
               KvxCursor cursor, uint32_t& counter) {
  // The count block is always written, even for 0, and the key block only follows a non-zero
  // count.
  if (!WriteFixedDword(countCode, count, cursor, counter)) return false;
  if (count == 0) return true;
  if (!keys) return false;  // a count without its records cannot be written
  uint64_t bytes = static_cast<uint64_t>(count) * keyBytes;
  // The key block's size field is 32 bits, so count * keyBytes must fit in it. For example, 100
  // keys of 16 bytes give a 1600-byte block.
  if (bytes > UINT32_MAX) return false;
  return WriteBlockHeader(keysCode, static_cast<uint32_t>(bytes), cursor, counter) &&
         WriteBytes(keys, static_cast<uint32_t>(bytes), cursor, counter);
}

// Both counts must be positive; a zero or negative count means there are no per-frame matrices.
bool HasBoneMatrixFrames(const KvxAnimation* animation) {
  return animation->frameCount > 0 && animation->matricesPerFrame > 0;
}

// Writes the bone blocks in a fixed order: the flag, the vertex-bone-index count and array, the
// frame count, matrices per frame, then the matrices. Each exact block's size field is finished by
// EndExactBlock only after its payload has been written, and not at all on failure.
bool WriteBoneMatrixBlocks(const KvxAnimation* animation, KvxCursor cursor, uint32_t& counter) {
  unsigned char* sizeField;
  bool ok = WriteFixedDword(kvx::kNoBoneMatrices, static_cast<uint32_t>(animation->noBoneMatrices), cursor, counter) &&
            WriteFixedDword(kvx::kVertexBoneIndexCount, animation->vertexBoneIndexCount, cursor, counter) &&
            BeginExactBlock(kvx::kVertexBoneIndices, cursor, counter, &sizeField) &&
            WriteDwordArray(animation->vertexBoneIndices, animation->vertexBoneIndexCount, cursor, counter);
  if (!ok) return false;
  EndExactBlock(sizeField, cursor);
  ok = WriteFixedDword(kvx::kBoneFrameCount, static_cast<uint32_t>(animation->frameCount), cursor, counter) &&
       WriteFixedDword(kvx::kMatricesPerFrame, static_cast<uint32_t>(animation->matricesPerFrame), cursor, counter);
  if (!ok) return false;
  if (!BeginExactBlock(kvx::kBoneMatrices, cursor, counter, &sizeField) ||
      !WriteBoneMatrices(animation, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

}  // namespace

// With no animation or no frames, nothing is written and the call succeeds, so the matrices block
// can be empty.
bool WriteBoneMatrices(const KvxAnimation* animation, KvxCursor cursor, uint32_t& counter) {
  if (!animation || !HasBoneMatrixFrames(animation)) return true;
  // Frames are counted but there is no frame table.
  if (!animation->frameMatrices) return false;
  const size_t perFrame = static_cast<size_t>(animation->matricesPerFrame);
  if (static_cast<uint64_t>(perFrame) * sizeof(D3DMATRIX) > UINT32_MAX) return false;
  // A frame's matrices lie side by side in its own buffer.
  const uint32_t frameBytes = static_cast<uint32_t>(perFrame * sizeof(D3DMATRIX));
  for (int32_t f = 0; f < animation->frameCount; ++f) {
    const D3DMATRIX* matrices = animation->frameMatrices[f];
    // A null buffer for any frame fails the whole write.
    if (!matrices || !WriteBytes(matrices, frameBytes, cursor, counter)) return false;
  }
  return true;
}

// A null animation is written as its end block alone. Otherwise the blocks go in this order: name,
// the four key kinds, the bone blocks (only when noBoneMatrices is 0), the next animation, and the
// end block.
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
    // The next animation is written inside this one's block while this call's WriteNesting is
    // still open. Every link of the chain therefore adds one level, and a chain longer than
    // kKvxMaxNesting fails.
    ok = BeginExactBlock(kvx::kAnimationNext, cursor, counter, &sizeField) &&
         WriteAnimation(animation->next, cursor, counter);
    if (ok) EndExactBlock(sizeField, cursor);
  }
  return ok && WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
}

// A null set is written as its end block alone. The first-animation block is left out entirely
// when the set has no animations.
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
