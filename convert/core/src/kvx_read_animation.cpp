// Animation-set and animation streams of the KVX reader, and the file level.
#include <new>

#include <convert/kvx_format.h>
#include <convert/kvx_reader.h>

#include "kvx_read_support.h"

namespace {

// The magic is compared with the letters A to Z folded, nothing else.
bool EqualsIgnoringCase(const char* a, const char* b) {
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (; *a && *b; ++a, ++b) {
    if (fold(*a) != fold(*b)) return false;
  }
  // Equal only when both strings end together, so a magic that is a prefix of the other is
  // refused.
  return *a == *b;
}

bool ReadKeyCount(KvxReadCursor& cursor, uint32_t* count, const unsigned char* keys) {
  // Once the keys were read using the old count, a new count is refused, so the count and its
  // array cannot disagree.
  return !keys && ReadDword(cursor, count);  // a count after its keys is refused
}

bool ReadKeys(KvxReadCursor& cursor, unsigned char** keys, uint32_t count, uint32_t keyBytes, uint32_t size) {
  // A zero count, including one never given, skips the block whatever its size. Otherwise count
  // times keyBytes, computed in 64 bits, is read into a new array: 3 keys of 16 bytes read 48.
  if (count == 0) return SkipBytes(cursor, size);
  return ReadNewArray(cursor, keys, static_cast<uint64_t>(count) * keyBytes);
}

// 401 carries vertexBoneIndexCount values, or one DWORD 0 where the writer had
// no buffer; its size is exact, so the two are told apart by it.
bool ReadVertexBoneIndices(KvxAnimation& animation, KvxReadCursor& cursor, uint32_t size) {
  // A second index block is refused once the array exists. For example, a count of 5 needs size 20
  // and is read as five values, while size 4 holding a zero DWORD is skipped. Count 0 with size 0
  // is an empty block, and anything else fails.
  if (animation.vertexBoneIndices) return false;
  uint64_t expected = static_cast<uint64_t>(animation.vertexBoneIndexCount) * 4;
  if (expected != 0 && size == expected) return ReadNewArray(cursor, &animation.vertexBoneIndices, expected / 4);
  uint32_t placeholder;
  if (size == 4 && PeekDword(cursor, 0, &placeholder) && placeholder == 0) return SkipBytes(cursor, 4);
  return expected == 0 && size == 0;
}

bool ParseBoneMatrices(KvxAnimation& animation, KvxReadCursor& cursor, uint32_t size) {
  if (animation.frameMatrices) return false;
  // A zero or negative frame count or matrices-per-frame skips the block, and no matrices are
  // made.
  if (animation.frameCount <= 0 || animation.matricesPerFrame <= 0) return SkipBytes(cursor, size);
  uint64_t frames = static_cast<uint64_t>(animation.frameCount);
  uint64_t perFrame = static_cast<uint64_t>(animation.matricesPerFrame);
  // Divided, not multiplied: the product of the counts times 64 can wrap.
  if (perFrame > cursor.Remaining() / 64 / frames) return false;
  // Each frame costs its row pointer and its matrices, charged before anything is allocated.
  if (!cursor.Charge(frames, sizeof(D3DMATRIX*) + perFrame * sizeof(D3DMATRIX))) return false;
  // Zeroed so that a std::bad_alloc partway through the next loop leaves the rows not yet made
  // null.
  animation.frameMatrices = new D3DMATRIX*[frames]();
  for (uint64_t f = 0; f < frames; ++f) animation.frameMatrices[f] = new D3DMATRIX[perFrame];
  // Every row exists before any matrix is read, so a short read returns false with all rows held
  // by the animation.
  for (uint64_t f = 0; f < frames; ++f) {
    for (uint64_t m = 0; m < perFrame; ++m) {
      if (!ReadMatrix(cursor, &animation.frameMatrices[f][m])) return false;
    }
  }
  return true;
}

bool HandleAnimationBlock(KvxAnimation& animation, KvxReadCursor& cursor, uint32_t code, uint32_t size) {
  // Each count block is taken only while its array is not yet made. An unknown code skips size
  // bytes, so the next header is read at its place.
  switch (code) {
    case kvx::kAnimationName:
      return ReadString(cursor, animation.name);
    case kvx::kPositionKeyCount:
      return ReadKeyCount(cursor, &animation.positionKeyCount, animation.positionKeys);
    case kvx::kPositionKeys:
      return ReadKeys(cursor, &animation.positionKeys, animation.positionKeyCount, kKvxPositionKeyBytes, size);
    case kvx::kRotationKeyCount:
      return ReadKeyCount(cursor, &animation.rotationKeyCount, animation.rotationKeys);
    case kvx::kRotationKeys:
      return ReadKeys(cursor, &animation.rotationKeys, animation.rotationKeyCount, kKvxRotationKeyBytes, size);
    case kvx::kScaleKeyCount:
      return ReadKeyCount(cursor, &animation.scaleKeyCount, animation.scaleKeys);
    case kvx::kScaleKeys:
      return ReadKeys(cursor, &animation.scaleKeys, animation.scaleKeyCount, kKvxScaleKeyBytes, size);
    case kvx::kMatrixKeyCount:
      return ReadKeyCount(cursor, &animation.matrixKeyCount, animation.matrixKeys);
    case kvx::kMatrixKeys:
      return ReadKeys(cursor, &animation.matrixKeys, animation.matrixKeyCount, kKvxMatrixKeyBytes, size);
    case kvx::kNoBoneMatrices:
      return ReadSignedDword(cursor, &animation.noBoneMatrices);
    case kvx::kVertexBoneIndexCount:
      return !animation.vertexBoneIndices && ReadDword(cursor, &animation.vertexBoneIndexCount);
    case kvx::kVertexBoneIndices:
      return ReadVertexBoneIndices(animation, cursor, size);
    case kvx::kBoneFrameCount:
      return !animation.frameMatrices && ReadSignedDword(cursor, &animation.frameCount);
    case kvx::kMatricesPerFrame:
      return !animation.frameMatrices && ReadSignedDword(cursor, &animation.matricesPerFrame);
    case kvx::kBoneMatrices:
      return ParseBoneMatrices(animation, cursor, size);
    case kvx::kAnimationNext:
      // The next animation is a nested stream; ParseStream refuses it if animation.next is already
      // set.
      return ParseAnimation(&animation.next, cursor);
    default:
      return SkipBytes(cursor, size);
  }
}

bool HandleSetBlock(KvxAnimationSet& set, KvxReadCursor& cursor, uint32_t code, uint32_t size) {
  switch (code) {
    case kvx::kSetName:
      return ReadString(cursor, set.name);
    case kvx::kSetLength:
      return ReadDword(cursor, &set.length);
    case kvx::kSetFirstAnimation:
      return ParseAnimation(&set.firstAnimation, cursor);
    default:
      return SkipBytes(cursor, size);
  }
}

// The record loop shared by the stream kinds: nothing is made for a stream
// that is its end block alone.
template <typename Record, typename Handle>
bool ParseStream(Record** slot, KvxReadCursor& cursor, Handle handle) {
  // A stream that is only its end block leaves *slot as it was. Otherwise the record is charged,
  // made, and fed every block up to the end code. A failing handler or header returns false,
  // leaving the partial record in *slot for its owner.
  uint32_t code, size;
  if (!ReadBlockHeader(cursor, &code, &size)) return false;
  if (code == kvx::kEnd) return true;
  if (*slot) return false;  // a second stream for the same link
  // Guards how deeply streams nest, since animations chain through next; when Allowed() is false
  // the stream is refused.
  ReadNesting nesting(cursor);
  if (!nesting.Allowed() || !cursor.Charge(1, sizeof(Record))) return false;
  *slot = new Record;
  while (code != kvx::kEnd) {
    if (!handle(**slot, cursor, code, size) || !ReadBlockHeader(cursor, &code, &size)) return false;
  }
  return true;
}

}  // namespace

bool ParseAnimation(KvxAnimation** animation, KvxReadCursor& cursor) {
  return ParseStream(animation, cursor, HandleAnimationBlock);
}

bool ParseAnimationSet(KvxAnimationSet** set, KvxReadCursor& cursor) {
  return ParseStream(set, cursor, HandleSetBlock);
}

bool ReadKvxFile(KvxObject** object, KvxReadCursor& cursor) {
  char magic[kKvxNameBytes] = {};
  if (!ReadString(cursor, magic) || !EqualsIgnoringCase(magic, kKvxMagic)) return false;
  // The three version words are read past, and any values are accepted.
  uint32_t version[3];
  for (uint32_t& word : version) {
    if (!ReadDword(cursor, &word)) return false;
  }
  // The object is charged and made before the frame and set are read, and stays in *object on
  // failure for the caller to delete.
  if (!cursor.Charge(1, sizeof(KvxObject))) return false;
  *object = new KvxObject;
  uint32_t code, size;
  // The headers in front of the frame and the animation set are read only to move past them; their
  // code and size are not checked.
  return ReadBlockHeader(cursor, &code, &size) && ParseFrame(&(*object)->rootFrame, cursor) &&
         ReadBlockHeader(cursor, &code, &size) && ParseAnimationSet(&(*object)->animationSet, cursor);
}

// On any failure, including a std::bad_alloc, returns without touching *object, and the Made guard
// deletes whatever was built.
bool ParseKvxBlock(const unsigned char* block, size_t size, KvxObject** object) {
  if (!block || !object) return false;
  KvxReadCursor cursor = KvxReadCursor::Over(block, size);
  // What the parse made is owned here until it is handed out, so that
  // std::bad_alloc, which passes on to the caller, releases it too.
  KvxObject* made = nullptr;
  struct Made {
    KvxObject*& object;
    ~Made() { delete object; }
  } owned{made};
  if (!ReadKvxFile(&made, cursor)) return false;
  *object = made;
  // Cleared so the guard's delete does nothing once the object is handed out.
  made = nullptr;
  return true;
}
