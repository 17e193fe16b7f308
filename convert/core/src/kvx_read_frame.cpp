// Frame and mesh streams of the KVX reader. Known codes are read by their
// structure; unknown codes are skipped by their size.
#include <convert/kvx_format.h>
#include <convert/kvx_reader.h>

#include "kvx_read_support.h"

namespace {

// Smallest stream a count can stand for (its end block), so that a count
// larger than the bytes held is refused before anything is allocated.
constexpr uint64_t kMinStreamBytes = 8;

// Reads a DWORD count, then that many frame streams, each beginning with its own header. A stream
// that is its end block alone leaves that frame default-built. The count is stored before any
// check, so a count of 0 returns true with the array left null. A second vertex-frame block for a
// mesh that already has frames is refused.
bool ParseVertexFrames(KvxMesh& mesh, KvxReadCursor& cursor) {
  if (mesh.vertexFrames) return false;
  uint32_t count;
  if (!ReadDword(cursor, &count)) return false;
  mesh.vertexFrameCount = count;
  if (count == 0) return true;
  // Each frame stream takes at least its 8-byte end block. For example, a count of 100 with 500
  // bytes left fails because 500 / 8 = 62. The array's cost is charged to the budget before new
  // runs.
  if (count > cursor.Remaining() / kMinStreamBytes || !cursor.Charge(count, sizeof(KvxFrame))) return false;
  mesh.vertexFrames = new KvxFrame[count];
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t code, size;
    if (!ReadBlockHeader(cursor, &code, &size)) return false;
    // ReadFrameBlocks reads up to and including this frame's end block, so the next pass starts at
    // the next frame's header.
    if (code != kvx::kEnd && !ReadFrameBlocks(mesh.vertexFrames[i], cursor, code, size)) return false;
  }
  return true;
}

// The vertex payload is expected to be vertexCount * vertexSize bytes, and a zero or negative
// count expects 0. For example, 3 vertices of 32 bytes expect 96. The codes in kAfterVertices are
// the blocks that may follow the data; MeasureMeshData uses them to recognise where the data ends.
bool ParseVertices(KvxMesh& mesh, KvxReadCursor& cursor) {
  if (mesh.vertices) return false;
  uint64_t expected = mesh.vertexCount > 0 ? static_cast<uint64_t>(mesh.vertexCount) * mesh.vertexSize : 0;
  static constexpr uint32_t kAfterVertices[] = {kvx::kMeshIndices, kvx::kMeshPrimitiveType};
  uint64_t dataBytes;
  bool placeholder;
  if (!MeasureMeshData(cursor, expected, kAfterVertices, 2, &dataBytes, &placeholder)) return false;
  if (placeholder) return SkipBytes(cursor, 4);
  return ReadNewArray(cursor, &mesh.vertices, dataBytes);
}

// With no index count, the block is passed over by its size field. Otherwise two bytes are
// expected per index, so 6 indices expect 12 bytes.
bool ParseIndices(KvxMesh& mesh, KvxReadCursor& cursor, uint32_t size) {
  if (mesh.indexCount == 0) return SkipBytes(cursor, size);
  // A second index block is refused rather than replacing the first.
  if (mesh.indices) return false;
  static constexpr uint32_t kAfterIndices[] = {kvx::kMeshPrimitiveType};
  uint64_t dataBytes;
  bool placeholder;
  if (!MeasureMeshData(cursor, static_cast<uint64_t>(mesh.indexCount) * 2, kAfterIndices, 1, &dataBytes,
                       &placeholder))
    return false;
  if (placeholder) return SkipBytes(cursor, 4);
  // Only a payload of exactly two bytes per index is taken as index data.
  if (dataBytes != static_cast<uint64_t>(mesh.indexCount) * 2) return false;
  return ReadNewArray(cursor, &mesh.indices, mesh.indexCount);
}

// Dispatches one mesh block by its code. Each code in the render-byte range fills its own slot, so
// code kMeshRenderBytesFirst + 2 sets renderBytes[2]. Index blocks and unknown codes use the
// header's size; every other known code reads a fixed payload of its own.
bool HandleMeshBlock(KvxMesh& mesh, KvxReadCursor& cursor, uint32_t code, uint32_t size) {
  if (code >= kvx::kMeshRenderBytesFirst && code <= kvx::kMeshRenderBytesLast)
    return ReadByte(cursor, &mesh.renderBytes[code - kvx::kMeshRenderBytesFirst]);
  switch (code) {
    case kvx::kMeshFvf:
      return ReadDword(cursor, &mesh.fvf);
    // Counts that arrive after their data would leave the buffers with another
    // length than the record says; such a block is refused.
    case kvx::kMeshVertexSize:
      return !mesh.vertices && ReadDword(cursor, &mesh.vertexSize);
    case kvx::kMeshVertexCount:
      return !mesh.vertices && ReadSignedDword(cursor, &mesh.vertexCount);
    case kvx::kMeshIndexCount:
      return !mesh.indices && ReadDword(cursor, &mesh.indexCount);
    case kvx::kMeshVertices:
      return ParseVertices(mesh, cursor);
    case kvx::kMeshIndices:
      return ParseIndices(mesh, cursor, size);
    case kvx::kMeshPrimitiveType:
      return ReadDword(cursor, &mesh.primitiveType);
    case kvx::kMeshDrawVertexCount:
      return ReadSignedDword(cursor, &mesh.drawVertexCount);
    case kvx::kMeshDrawPrimitiveCount:
      return ReadSignedDword(cursor, &mesh.drawPrimitiveCount);
    case kvx::kMeshDeclaration:
      return ReadBytes(cursor, mesh.declaration, kKvxDeclarationBytes);
    case kvx::kMeshBoneCount:
      // The bone, texture and multi-material lists are parsed against whatever count is set when
      // their block arrives. A count must therefore come before its list, and it is refused once
      // the list exists.
      return !mesh.bones && ReadDword(cursor, &mesh.boneCount);
    case kvx::kMeshBones:
      // If no count has been read, the count is 0. ParseList then accepts only a list that is its
      // end block alone.
      return ParseBones(&mesh.bones, mesh.boneCount, cursor);
    case kvx::kMeshRenderByte123:
      return ReadByte(cursor, &mesh.renderByte123);
    case kvx::kMeshMultiMaterialCount:
      return !mesh.multiMaterials && ReadDword(cursor, &mesh.multiMaterialCount);
    case kvx::kMeshRenderByte125:
      return ReadByte(cursor, &mesh.renderByte125);
    case kvx::kMeshMaterial:
      return ReadMaterial(cursor, &mesh.material);
    case kvx::kMeshTextureCount:
      return !mesh.textures && ReadDword(cursor, &mesh.textureCount);
    case kvx::kMeshTextures:
      return ParseTextures(&mesh.textures, mesh.textureCount, cursor);
    case kvx::kMeshRenderValue136:
      return ReadDword(cursor, &mesh.renderValue136);
    case kvx::kMeshRenderByte137:
      return ReadByte(cursor, &mesh.renderByte137);
    case kvx::kMeshVertexFrames:
      return ParseVertexFrames(mesh, cursor);
    case kvx::kMeshMultiMaterials:
      return ParseMultiMaterials(&mesh.multiMaterials, mesh.multiMaterialCount, cursor);
    case kvx::kMeshRenderByte140:
      return ReadByte(cursor, &mesh.renderByte140);
    default:
      return SkipBytes(cursor, size);
  }
}

// The caller has already read the first header. The loop ends once an end header has been read,
// and ReadNesting's destructor lowers the depth on every return.
bool ReadMeshBlocks(KvxMesh& mesh, KvxReadCursor& cursor, uint32_t code, uint32_t size) {
  ReadNesting nesting(cursor);
  if (!nesting.Allowed()) return false;
  while (code != kvx::kEnd) {
    if (!HandleMeshBlock(mesh, cursor, code, size) || !ReadBlockHeader(cursor, &code, &size)) return false;
  }
  return true;
}

// Child and sibling links recurse through ParseFrame and ReadFrameBlocks. Each level passes
// through ReadNesting, so deep or long chains stop at kKvxMaxNesting.
bool HandleFrameBlock(KvxFrame& frame, KvxReadCursor& cursor, uint32_t code, uint32_t size) {
  switch (code) {
    case kvx::kFrameName:
      return ReadString(cursor, frame.name);
    case kvx::kFrameMatrix:
      return ReadMatrix(cursor, &frame.baseMatrix);
    case kvx::kFrameMesh:
      return ParseMesh(&frame.mesh, cursor);
    case kvx::kFrameChild:
      return ParseFrame(&frame.child, cursor);
    case kvx::kFrameSibling:
      return ParseFrame(&frame.sibling, cursor);
    case kvx::kFramePosition:
      return ReadVector3(cursor, &frame.position);
    case kvx::kFrameRotation:
      return ReadVector3(cursor, &frame.rotation);
    case kvx::kFrameScale:
      return ReadVector3(cursor, &frame.scale);
    default:
      return SkipBytes(cursor, size);
  }
}

}  // namespace

bool ReadFrameBlocks(KvxFrame& frame, KvxReadCursor& cursor, uint32_t code, uint32_t size) {
  ReadNesting nesting(cursor);
  if (!nesting.Allowed()) return false;
  while (code != kvx::kEnd) {
    if (!HandleFrameBlock(frame, cursor, code, size) || !ReadBlockHeader(cursor, &code, &size)) return false;
  }
  return true;
}

// Reads the stream's first header. An end block alone means no frame and leaves *frame untouched,
// which is how the writer encodes a null link.
bool ParseFrame(KvxFrame** frame, KvxReadCursor& cursor) {
  uint32_t code, size;
  if (!ReadBlockHeader(cursor, &code, &size)) return false;
  if (code == kvx::kEnd) return true;
  if (*frame) return false;  // a second stream for the same link
  // The frame's size is charged to the budget before the allocation.
  if (!cursor.Charge(1, sizeof(KvxFrame))) return false;
  *frame = new KvxFrame;
  return ReadFrameBlocks(**frame, cursor, code, size);
}

// Follows the same steps as ParseFrame: an end block alone means no mesh, a second mesh stream is
// refused, and the record is charged to the budget before it is allocated.
bool ParseMesh(KvxMesh** mesh, KvxReadCursor& cursor) {
  uint32_t code, size;
  if (!ReadBlockHeader(cursor, &code, &size)) return false;
  if (code == kvx::kEnd) return true;
  if (*mesh) return false;
  if (!cursor.Charge(1, sizeof(KvxMesh))) return false;
  *mesh = new KvxMesh;
  return ReadMeshBlocks(**mesh, cursor, code, size);
}
