// The bone, texture-slot and multi-material lists of the KVX writer: each
// record closed by its end block, the list by one more.
#include <cstring>

#include <convert/kvx_format.h>
#include <convert/kvx_writer.h>

#include "kvx_write_support.h"

namespace {

// A bone record without influences: its name block, its count of 0, its
// offset matrix and its end block.
constexpr uint32_t kPlainBoneFixedBytes = 8 + 4 + 12 + 8 + 64 + 8;

// Each field stored on its own: fields put together on the stack first and
// copied as one were read back wider than they were stored, a stall per
// record.
inline unsigned char* PutDword(unsigned char* at, uint32_t value) {
  std::memcpy(at, &value, 4);
  return at + 4;
}

// Such a record has a fixed shape around its name, so it is put together in
// one go: an MDL model's every strip carries all its bones, thousands of
// records a model.
void PutPlainBone(const KvxBone& bone, uint32_t nameLength, unsigned char* at) {
  at = PutDword(at, kvx::kBoneName);
  at = PutDword(at, 4 + nameLength);
  at = PutDword(at, nameLength);
  std::memcpy(at, bone.name, nameLength);
  at += nameLength;
  at = PutDword(at, kvx::kBoneInfluenceCount);
  at = PutDword(at, 4);
  at = PutDword(at, 0);
  at = PutDword(at, kvx::kBoneOffsetMatrix);
  at = PutDword(at, 64);
  std::memcpy(at, bone.offsetMatrix.m, 64);
  at += 64;
  at = PutDword(at, kvx::kEnd);
  PutDword(at, 0);
}

}  // namespace

bool WriteBones(const KvxBone* bones, uint32_t count, KvxCursor cursor, uint32_t& counter) {
  for (uint32_t i = 0; bones && i < count; ++i) {
    const KvxBone& bone = bones[i];
    if (bone.influenceCount == 0) {
      const uint32_t nameLength = static_cast<uint32_t>(strnlen(bone.name, kKvxNameBytes - 1));
      const uint32_t bytes = kPlainBoneFixedBytes + nameLength;
      if (!AddToCounter(counter, bytes)) return false;
      if (cursor) {
        PutPlainBone(bone, nameLength, *cursor);
        *cursor += bytes;
      }
      continue;
    }
    if (!WriteNameBlock(kvx::kBoneName, bone.name, cursor, counter) ||
        !WriteFixedDword(kvx::kBoneInfluenceCount, bone.influenceCount, cursor, counter))
      return false;
    // Counts that promise more than the buffers hold cannot be read back.
    if (!bone.vertexIndices || !bone.weights) return false;
    const uint64_t bytes = static_cast<uint64_t>(bone.influenceCount) * 4;
    if (bytes > UINT32_MAX) return false;
    if (!WriteBlockHeader(kvx::kBoneVertexIndices, static_cast<uint32_t>(bytes), cursor, counter) ||
        !WriteDwordArray(bone.vertexIndices, bone.influenceCount, cursor, counter) ||
        !WriteBlockHeader(kvx::kBoneWeights, static_cast<uint32_t>(bytes), cursor, counter) ||
        !WriteBytes(bone.weights, static_cast<uint32_t>(bytes), cursor, counter))
      return false;
    if (!WriteMatrixBlock(kvx::kBoneOffsetMatrix, bone.offsetMatrix, cursor, counter) ||
        !WriteBlockHeader(kvx::kEnd, 0, cursor, counter))
      return false;
  }
  return WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
}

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
