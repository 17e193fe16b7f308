// The bone, texture-slot and multi-material lists of the KVX writer: each
// record closed by its end block, the list by one more.
#include <convert/kvx_format.h>
#include <convert/kvx_writer.h>

#include "kvx_write_support.h"

bool WriteBones(const KvxBone* bones, uint32_t count, KvxCursor cursor, uint32_t& counter) {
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
