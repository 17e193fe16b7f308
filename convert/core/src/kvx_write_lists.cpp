// The bone, texture-slot and multi-material lists of the KVX writer: each
// record closed by its end block, the list by one more.
#include <convert/kvx_format.h>
#include <convert/kvx_writer.h>

#include "kvx_write_support.h"

namespace {

// The last bone list written in the open pass: its records, the pass it was
// written in (counting or writing), where its bytes lie and how many.
struct WrittenBoneList {
  bool passOpen = false;
  const KvxBone* bones = nullptr;
  uint32_t count = 0;
  bool writing = false;
  const unsigned char* at = nullptr;
  uint32_t bytes = 0;
};
WrittenBoneList gBoneList;

bool WriteBoneRecords(const KvxBone* bones, uint32_t count, KvxCursor cursor, uint32_t& counter);

}  // namespace

KvxWritePass::KvxWritePass() {
  gBoneList = WrittenBoneList{};
  gBoneList.passOpen = true;
}

KvxWritePass::~KvxWritePass() { gBoneList = WrittenBoneList{}; }

bool WriteBones(const KvxBone* bones, uint32_t count, KvxCursor cursor, uint32_t& counter) {
  WrittenBoneList& last = gBoneList;
  const bool writing = cursor != nullptr;
  if (!last.passOpen || !bones || count == 0) return WriteBoneRecords(bones, count, cursor, counter);
  if (last.bones == bones && last.count == count && last.writing == writing) {
    if (!AddToCounter(counter, last.bytes)) return false;
    if (writing) {
      std::memcpy(*cursor, last.at, last.bytes);
      *cursor += last.bytes;
    }
    return true;
  }
  const uint32_t before = counter;
  const unsigned char* at = writing ? *cursor : nullptr;
  if (!WriteBoneRecords(bones, count, cursor, counter)) return false;
  last.bones = bones;
  last.count = count;
  last.writing = writing;
  last.at = at;
  last.bytes = counter - before;
  return true;
}

namespace {

bool WriteBoneRecords(const KvxBone* bones, uint32_t count, KvxCursor cursor, uint32_t& counter) {
  for (uint32_t i = 0; bones && i < count; ++i) {
    const KvxBone& bone = bones[i];
    if (!WriteNameBlock(kvx::kBoneName, bone.name, cursor, counter) ||
        !WriteFixedDword(kvx::kBoneInfluenceCount, bone.influenceCount, cursor, counter))
      return false;
    if (bone.influenceCount != 0) {
      // Counts that promise more than the buffers hold cannot be read back.
      if (!bone.vertexIndices || !bone.weights) return false;
      uint64_t bytes = static_cast<uint64_t>(bone.influenceCount) * 4;
      if (bytes > UINT32_MAX) return false;
      if (!WriteBlockHeader(kvx::kBoneVertexIndices, static_cast<uint32_t>(bytes), cursor, counter) ||
          !WriteDwordArray(bone.vertexIndices, bone.influenceCount, cursor, counter) ||
          !WriteBlockHeader(kvx::kBoneWeights, static_cast<uint32_t>(bytes), cursor, counter) ||
          !WriteBytes(bone.weights, static_cast<uint32_t>(bytes), cursor, counter))
        return false;
    }
    if (!WriteMatrixBlock(kvx::kBoneOffsetMatrix, bone.offsetMatrix, cursor, counter) ||
        !WriteBlockHeader(kvx::kEnd, 0, cursor, counter))
      return false;
  }
  return WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
}

}  // namespace

bool WriteTextures(const KvxTexture* textures, uint32_t count, KvxCursor cursor, uint32_t& counter) {
  for (uint32_t i = 0; textures && i < count; ++i) {
    if (!WriteNameBlock(kvx::kTextureName, textures[i].name, cursor, counter)) return false;
    // The settings' fixed blocks (code, 4, value) side by side, written at once:
    // every strip of an MDL model carries a texture.
    uint32_t settings[3 * kKvxTextureSettings];
    for (uint32_t s = 0; s < kKvxTextureSettings; ++s) {
      settings[3 * s] = kvx::kTextureSettingsFirst + s;
      settings[3 * s + 1] = 4;
      settings[3 * s + 2] = textures[i].settings[s];
    }
    if (!WriteBytes(settings, sizeof settings, cursor, counter)) return false;
    if (!WriteBlockHeader(kvx::kEnd, 0, cursor, counter)) return false;
  }
  return WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
}

bool WriteMultiMaterials(const KvxMultiMaterial* materials, uint32_t count, KvxCursor cursor, uint32_t& counter) {
  for (uint32_t i = 0; materials && i < count; ++i) {
    if (!WriteNameBlock(kvx::kMultiMaterialName, materials[i].name, cursor, counter) ||
        !WriteBlockHeader(kvx::kMultiMaterialMaterial, 68, cursor, counter) ||
        !WriteMaterial(materials[i].material, cursor, counter))
      return false;
    for (uint32_t v = 0; v < kKvxMultiMaterialValues; ++v) {
      if (!WriteFixedDword(kvx::kMultiMaterialValuesFirst + v, materials[i].values[v], cursor, counter))
        return false;
    }
    if (!WriteBlockHeader(kvx::kEnd, 0, cursor, counter)) return false;
  }
  return WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
}
