// Frame and mesh streams of the KVX writer.
#include <convert/kvx_format.h>
#include <convert/kvx_writer.h>

#include "kvx_write_support.h"

namespace {
int g_openStreams = 0;  // one conversion at a time, on the runtime's thread

bool WriteFixedDword(uint32_t code, uint32_t value, KvxCursor cursor, uint32_t& counter) {
  return WriteBlockHeader(code, 4, cursor, counter) && WriteDword(value, cursor, counter);
}

bool WriteFixedByte(uint32_t code, uint8_t value, KvxCursor cursor, uint32_t& counter) {
  return WriteBlockHeader(code, 1, cursor, counter) && WriteByte(value, cursor, counter);
}

bool WriteNameBlock(uint32_t code, const char* name, KvxCursor cursor, uint32_t& counter) {
  unsigned char* sizeField;
  if (!BeginExactBlock(code, cursor, counter, &sizeField) || !WriteString(name, cursor, counter)) return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

bool WriteVectorBlock(uint32_t code, const D3DVECTOR& value, KvxCursor cursor, uint32_t& counter) {
  unsigned char* sizeField;
  if (!BeginExactBlock(code, cursor, counter, &sizeField) || !WriteVector3(value, cursor, counter)) return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

bool WriteMatrixBlock(uint32_t code, const D3DMATRIX& value, KvxCursor cursor, uint32_t& counter) {
  unsigned char* sizeField;
  if (!BeginExactBlock(code, cursor, counter, &sizeField) || !WriteMatrix(value, cursor, counter)) return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

// Size fields of 115 to 119 are formulas the runtime expects, not lengths.
uint32_t IndexBytesField(const KvxMesh* mesh) { return mesh->indexCount * 2u; }
}  // namespace

WriteNesting::WriteNesting() : allowed_(++g_openStreams <= kKvxMaxNesting) {}
WriteNesting::~WriteNesting() { --g_openStreams; }

bool WriteFrame(const KvxFrame* frame, KvxCursor cursor, uint32_t& counter) {
  if (!frame) return WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
  WriteNesting nesting;
  if (!nesting.Allowed()) return false;
  unsigned char* sizeField;
  bool ok = WriteNameBlock(kvx::kFrameName, frame->name, cursor, counter) &&
            WriteMatrixBlock(kvx::kFrameMatrix, frame->baseMatrix, cursor, counter);
  if (!ok) return false;

  if (!BeginExactBlock(kvx::kFrameMesh, cursor, counter, &sizeField) || !WriteMesh(frame->mesh, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  if (!BeginExactBlock(kvx::kFrameChild, cursor, counter, &sizeField) || !WriteFrame(frame->child, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  if (!BeginExactBlock(kvx::kFrameSibling, cursor, counter, &sizeField) ||
      !WriteFrame(frame->sibling, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);

  return WriteVectorBlock(kvx::kFramePosition, frame->position, cursor, counter) &&
         WriteVectorBlock(kvx::kFrameRotation, frame->rotation, cursor, counter) &&
         WriteVectorBlock(kvx::kFrameScale, frame->scale, cursor, counter) &&
         WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
}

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
    for (uint32_t s = 0; s < kKvxTextureSettings; ++s) {
      if (!WriteFixedDword(kvx::kTextureSettingsFirst + s, textures[i].settings[s], cursor, counter)) return false;
    }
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

bool WriteMesh(const KvxMesh* mesh, KvxCursor cursor, uint32_t& counter) {
  if (!mesh) return WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
  WriteNesting nesting;
  if (!nesting.Allowed()) return false;
  if (mesh->vertexCount < 0 || mesh->indexCount > UINT32_MAX / 2) return false;
  uint64_t vertexBytes = static_cast<uint64_t>(mesh->vertexCount) * mesh->vertexSize;
  if (vertexBytes > UINT32_MAX) return false;
  if (mesh->vertexFrameCount != 0 && !mesh->vertexFrames) return false;

  bool ok = WriteFixedDword(kvx::kMeshFvf, mesh->fvf, cursor, counter) &&
            WriteFixedDword(kvx::kMeshVertexSize, mesh->vertexSize, cursor, counter) &&
            WriteFixedDword(kvx::kMeshVertexCount, static_cast<uint32_t>(mesh->vertexCount), cursor, counter) &&
            WriteFixedDword(kvx::kMeshIndexCount, mesh->indexCount, cursor, counter);
  if (ok && mesh->fvf == 0) {
    ok = WriteBlockHeader(kvx::kMeshDeclaration, 4, cursor, counter) &&
         WriteBytes(mesh->declaration, kKvxDeclarationBytes, cursor, counter);
  }
  ok = ok && WriteFixedDword(kvx::kMeshVertexFrames, mesh->vertexFrameCount, cursor, counter);
  for (uint32_t i = 0; ok && i < mesh->vertexFrameCount; ++i) ok = WriteFrame(&mesh->vertexFrames[i], cursor, counter);
  ok = ok && WriteBlockHeader(kvx::kMeshVertices, static_cast<uint32_t>(vertexBytes), cursor, counter) &&
       WriteVertexData(mesh->vertices, mesh->vertexCount, mesh->vertexSize, cursor, counter);
  if (ok && mesh->indexCount != 0) {
    ok = WriteBlockHeader(kvx::kMeshIndices, IndexBytesField(mesh), cursor, counter) &&
         WriteIndexData(mesh->indices, mesh->indexCount, cursor, counter);
  }
  ok = ok && WriteBlockHeader(kvx::kMeshPrimitiveType, IndexBytesField(mesh), cursor, counter) &&
       WriteDword(mesh->primitiveType, cursor, counter) &&
       WriteBlockHeader(kvx::kMeshDrawVertexCount, IndexBytesField(mesh), cursor, counter) &&
       WriteDword(static_cast<uint32_t>(mesh->drawVertexCount), cursor, counter) &&
       WriteBlockHeader(kvx::kMeshDrawPrimitiveCount, IndexBytesField(mesh), cursor, counter) &&
       WriteDword(static_cast<uint32_t>(mesh->drawPrimitiveCount), cursor, counter) &&
       WriteFixedDword(kvx::kMeshBoneCount, mesh->boneCount, cursor, counter);
  if (!ok) return false;

  unsigned char* sizeField;
  if (!BeginExactBlock(kvx::kMeshBones, cursor, counter, &sizeField) ||
      !WriteBones(mesh->bones, mesh->boneCount, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  ok = WriteFixedByte(kvx::kMeshRenderByte125, mesh->renderByte125, cursor, counter) &&
       WriteBlockHeader(kvx::kMeshMaterial, 68, cursor, counter) && WriteMaterial(mesh->material, cursor, counter) &&
       WriteFixedDword(kvx::kMeshTextureCount, mesh->textureCount, cursor, counter);
  if (!ok || !BeginExactBlock(kvx::kMeshTextures, cursor, counter, &sizeField) ||
      !WriteTextures(mesh->textures, mesh->textureCount, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  ok = WriteFixedByte(kvx::kMeshRenderByte123, mesh->renderByte123, cursor, counter) &&
       WriteFixedDword(kvx::kMeshMultiMaterialCount, mesh->multiMaterialCount, cursor, counter);
  if (!ok || !BeginExactBlock(kvx::kMeshMultiMaterials, cursor, counter, &sizeField) ||
      !WriteMultiMaterials(mesh->multiMaterials, mesh->multiMaterialCount, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  for (uint32_t i = 0; i < kKvxRenderBytes; ++i) {
    if (!WriteFixedByte(kvx::kMeshRenderBytesFirst + i, mesh->renderBytes[i], cursor, counter)) return false;
  }
  return WriteFixedDword(kvx::kMeshRenderValue136, mesh->renderValue136, cursor, counter) &&
         WriteFixedByte(kvx::kMeshRenderByte140, mesh->renderByte140, cursor, counter) &&
         WriteFixedByte(kvx::kMeshRenderByte137, mesh->renderByte137, cursor, counter) &&
         WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
}
