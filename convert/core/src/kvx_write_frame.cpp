// Frame and mesh streams of the KVX writer.
#include <convert/kvx_format.h>
#include <convert/kvx_writer.h>

#include "kvx_write_support.h"

namespace {
// Size fields of 115 to 119 are formulas the runtime expects, not lengths.
uint32_t IndexBytesField(const KvxMesh* mesh) { return mesh->indexCount * 2u; }
}  // namespace

// A null frame is written as its end block alone, which the reader takes as an absent link. The
// mesh, child and sibling blocks are always written, each holding at least an end block.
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
  // The sibling is written while this frame's WriteNesting is open. Each sibling in a chain
  // therefore counts as one more level toward kKvxMaxNesting, just as a child does.
  if (!BeginExactBlock(kvx::kFrameSibling, cursor, counter, &sizeField) ||
      !WriteFrame(frame->sibling, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);

  return WriteVectorBlock(kvx::kFramePosition, frame->position, cursor, counter) &&
         WriteVectorBlock(kvx::kFrameRotation, frame->rotation, cursor, counter) &&
         WriteVectorBlock(kvx::kFrameScale, frame->scale, cursor, counter) &&
         WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
}

// A null mesh is written as its end block alone. All checks run before anything is written, so a
// refused mesh leaves no partial output here.
bool WriteMesh(const KvxMesh* mesh, KvxCursor cursor, uint32_t& counter) {
  if (!mesh) return WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
  WriteNesting nesting;
  if (!nesting.Allowed()) return false;
  // The vertex count must not be negative, and the index count must be small enough that
  // indexCount * 2 fits in 32 bits.
  if (mesh->vertexCount < 0 || mesh->indexCount > UINT32_MAX / 2) return false;
  // For example, 1000 vertices of 32 bytes give a vertex block size of 32000.
  uint64_t vertexBytes = static_cast<uint64_t>(mesh->vertexCount) * mesh->vertexSize;
  if (vertexBytes > UINT32_MAX) return false;
  if (mesh->vertexFrameCount != 0 && !mesh->vertexFrames) return false;

  bool ok = WriteFixedDword(kvx::kMeshFvf, mesh->fvf, cursor, counter) &&
            WriteFixedDword(kvx::kMeshVertexSize, mesh->vertexSize, cursor, counter) &&
            WriteFixedDword(kvx::kMeshVertexCount, static_cast<uint32_t>(mesh->vertexCount), cursor, counter) &&
            WriteFixedDword(kvx::kMeshIndexCount, mesh->indexCount, cursor, counter);
  // The declaration is written only when fvf is 0. The reader reads kKvxDeclarationBytes for this
  // code whatever the size field says.
  if (ok && mesh->fvf == 0) {
    ok = WriteBlockHeader(kvx::kMeshDeclaration, 4, cursor, counter) &&
         WriteBytes(mesh->declaration, kKvxDeclarationBytes, cursor, counter);
  }
  // The frame count and then the frame streams follow in the same block, in the layout
  // ParseVertexFrames reads.
  ok = ok && WriteFixedDword(kvx::kMeshVertexFrames, mesh->vertexFrameCount, cursor, counter);
  for (uint32_t i = 0; ok && i < mesh->vertexFrameCount; ++i) ok = WriteFrame(&mesh->vertexFrames[i], cursor, counter);
  ok = ok && WriteBlockHeader(kvx::kMeshVertices, static_cast<uint32_t>(vertexBytes), cursor, counter) &&
       WriteVertexData(mesh->vertices, mesh->vertexCount, mesh->vertexSize, cursor, counter);
  // With no indices, the index block is left out entirely.
  if (ok && mesh->indexCount != 0) {
    ok = WriteBlockHeader(kvx::kMeshIndices, IndexBytesField(mesh), cursor, counter) &&
         WriteIndexData(mesh->indices, mesh->indexCount, cursor, counter);
  }
  // The reader reads a fixed DWORD for these codes and does not use their size fields.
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
  // Each render byte goes in its own block, with code kMeshRenderBytesFirst + i for slot i.
  for (uint32_t i = 0; i < kKvxRenderBytes; ++i) {
    if (!WriteFixedByte(kvx::kMeshRenderBytesFirst + i, mesh->renderBytes[i], cursor, counter)) return false;
  }
  return WriteFixedDword(kvx::kMeshRenderValue136, mesh->renderValue136, cursor, counter) &&
         WriteFixedByte(kvx::kMeshRenderByte140, mesh->renderByte140, cursor, counter) &&
         WriteFixedByte(kvx::kMeshRenderByte137, mesh->renderByte137, cursor, counter) &&
         WriteBlockHeader(kvx::kEnd, 0, cursor, counter);
}
