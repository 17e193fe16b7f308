// The bone, texture-slot and multi-material lists of the KVX reader.
#include <convert/kvx_format.h>
#include <convert/kvx_reader.h>

#include "kvx_read_support.h"

namespace {

// Smallest stream a count can stand for (its end block), so that a count
// larger than the bytes held is refused before anything is allocated.
constexpr uint64_t kMinStreamBytes = 8;

// The header that follows one list element: another element (non-zero) for
// all but the last, the list's closing end block after the last.
bool ReadNextListHeader(KvxReadCursor& cursor, bool last, uint32_t* code, uint32_t* size) {
  if (!ReadBlockHeader(cursor, code, size)) return false;
  return last ? *code == kvx::kEnd : *code != kvx::kEnd;
}

bool HandleBoneBlock(KvxBone& bone, KvxReadCursor& cursor, uint32_t code, uint32_t size) {
  switch (code) {
    case kvx::kBoneName:
      return ReadString(cursor, bone.name);
    case kvx::kBoneInfluenceCount:
      // A count after its data would leave the buffers with another length.
      if (bone.vertexIndices || bone.weights) return false;
      return ReadDword(cursor, &bone.influenceCount);
    case kvx::kBoneVertexIndices:
      if (bone.influenceCount == 0) return SkipBytes(cursor, size);
      return ReadNewArray(cursor, &bone.vertexIndices, bone.influenceCount);
    case kvx::kBoneWeights:
      if (bone.influenceCount == 0) return SkipBytes(cursor, size);
      return ReadNewArray(cursor, &bone.weights, bone.influenceCount);
    case kvx::kBoneOffsetMatrix:
      return ReadMatrix(cursor, &bone.offsetMatrix);
    default:
      return SkipBytes(cursor, size);
  }
}

bool HandleTextureBlock(KvxTexture& texture, KvxReadCursor& cursor, uint32_t code, uint32_t size) {
  if (code == kvx::kTextureName) return ReadString(cursor, texture.name);
  if (code >= kvx::kTextureSettingsFirst && code <= kvx::kTextureSettingsLast)
    return ReadDword(cursor, &texture.settings[code - kvx::kTextureSettingsFirst]);
  return SkipBytes(cursor, size);
}

bool HandleMultiMaterialBlock(KvxMultiMaterial& material, KvxReadCursor& cursor, uint32_t code, uint32_t size) {
  if (code == kvx::kMultiMaterialName) return ReadString(cursor, material.name);
  if (code == kvx::kMultiMaterialMaterial) return ReadMaterial(cursor, &material.material);
  if (code >= kvx::kMultiMaterialValuesFirst && code <= kvx::kMultiMaterialValuesLast)
    return ReadDword(cursor, &material.values[code - kvx::kMultiMaterialValuesFirst]);
  return SkipBytes(cursor, size);
}

// A list is exactly count records, each closed by its end block, then the
// list's own end block. A list that is its end block alone is empty and
// leaves the array null whatever the count says: that is how a missing array
// is written.
template <typename Record, typename Allocate, typename Handle>
bool ParseList(Record** array, uint32_t count, KvxReadCursor& cursor, Allocate allocate, Handle handle) {
  if (*array) return false;  // a second list for the same records
  uint32_t code, size;
  if (!ReadBlockHeader(cursor, &code, &size)) return false;
  if (code == kvx::kEnd) return true;
  if (count == 0 || count > cursor.Remaining() / kMinStreamBytes || !cursor.Charge(count, sizeof(Record))) return false;
  Record* records = allocate(count);
  *array = records;
  for (uint32_t i = 0; i < count; ++i) {
    while (code != kvx::kEnd) {
      if (!handle(records[i], cursor, code, size) || !ReadBlockHeader(cursor, &code, &size)) return false;
    }
    if (!ReadNextListHeader(cursor, i + 1 == count, &code, &size)) return false;
  }
  return true;
}

}  // namespace

bool ParseBones(KvxBone** bones, uint32_t count, KvxReadCursor& cursor) {
  return ParseList(bones, count, cursor, [](uint32_t n) { return new KvxBone[n]; }, HandleBoneBlock);
}

bool ParseTextures(KvxTexture** textures, uint32_t count, KvxReadCursor& cursor) {
  return ParseList(textures, count, cursor, [](uint32_t n) { return new KvxTexture[n]; }, HandleTextureBlock);
}

bool ParseMultiMaterials(KvxMultiMaterial** materials, uint32_t count, KvxReadCursor& cursor) {
  return ParseList(materials, count, cursor, [](uint32_t n) { return new KvxMultiMaterial[n](); },
                   HandleMultiMaterialBlock);
}
