// Named objects of the editor chunk: one .x Frame per object, nested as the
// keyframer hierarchy says, with the object's transform and mesh inside.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <windows.h>

#include "threeds_chunk_loop.h"
#include "threeds_handlers.h"
#include "threeds_matrix.h"
#include "threeds_mesh_state.h"
#include "threeds_reader_state.h"

namespace {

constexpr size_t kVertexBytes = 12;
constexpr size_t kFaceBytes = 8;
constexpr size_t kMappingBytes = 8;
constexpr size_t kMeshNameBytes = kThreedsNameBytes + 1;  // room for the "x" prefix

// A count from the file, cut to the records the chunk still holds.
int32_t CountWithin(uint16_t count, size_t recordBytes) {
  uint64_t fits = BytesLeftInChunk() / recordBytes;
  return static_cast<int32_t>(count < fits ? count : fits);
}

// Closes the Frames down to the depth at which the next object opens.
void CloseFramesAfterObject() {
  ThreedsReaderState& reader = Reader();
  reader.FrameDepth += 1;
  reader.NodeIndex += 1;
  int32_t k = reader.NodeIndex;
  int16_t a = ParentIdAt(k);
  int16_t b = ParentIdAt(k + 1);
  if (b > a) return;  // the next object is a descendant: this Frame stays open
  int32_t target = FrameDepthAt(static_cast<int32_t>(b) + 1);
  while (reader.FrameDepth > target && reader.FrameDepth > 0) {
    Text().EndXBlock();
    reader.FrameDepth -= 1;
  }
  reader.CurrentWorldMatrix = reader.FrameMatrixStack[reader.FrameDepth];
}

// The object's transform: vertices into the object's own space relative to
// its pivot, and the mesh matrix relative to the parent Frame.
void PlaceMeshInFrame() {
  ThreedsReaderState& reader = Reader();
  D3DXMATRIX& meshMatrix = MeshMatrix();
  D3DXMATRIX inverse;
  D3DXMatrixIdentity(&inverse);
  InverseAffineMatrix(&inverse, &meshMatrix);
  D3DVECTOR pivot = PivotAt(reader.NodeIndex + 1);
  inverse.m[3][0] -= pivot.x;
  inverse.m[3][1] -= pivot.y;
  inverse.m[3][2] -= pivot.z;
  TransformVertices(inverse);
  D3DXMATRIX parentInverse;
  D3DXMatrixIdentity(&parentInverse);
  InverseAffineMatrix(&parentInverse, &reader.ParentWorldMatrix);
  D3DXMATRIX local;
  MultiplyMatrix4(&local, &meshMatrix, &parentInverse);
  reader.CurrentWorldMatrix = meshMatrix;
  meshMatrix = local;
}

void WriteMesh(const char* objectName, const char* materialName, bool localAxesRead) {
  MeshState& mesh = CurrentMesh();
  XTextBuffer& text = Text();
  if (localAxesRead) text.WriteFrameTransformMatrix(MeshMatrix());
  // A .x name must not start with a digit.
  char meshName[kMeshNameBytes];
  if (std::strtol(objectName, nullptr, 10) > 0) {
    std::snprintf(meshName, sizeof meshName, "x%s", objectName);
  } else {
    std::snprintf(meshName, sizeof meshName, "%s", objectName);
  }
  text.BeginXMesh(meshName);
  text.WriteVectorList(mesh.vertexCount, mesh.vertices);
  if (mesh.faceCount > 0) text.WriteFaceList(mesh.faceCount, mesh.faces);
  if (materialName[0] != '\0') {
    char listName[kThreedsNameBytes];
    std::snprintf(listName, sizeof listName, "%s", materialName);
    text.WriteMeshMaterialList(1, mesh.faceCount, mesh.materialIndex, listName);
  }
  if (mesh.normalCount > 0) {
    text.BeginMeshNormals();
    text.WriteVectorList(mesh.normalCount, mesh.normals);
    text.WriteFaceList(mesh.faceCount, mesh.normalIndices);
    text.EndXBlock();
  }
  if (mesh.mappingCount > 0) {
    // One pair per vertex: pairs the chunk lacks are (0, 0), extra pairs are
    // not written.
    MappingCoord* perVertex = static_cast<MappingCoord*>(AllocateMeshArray(mesh.vertexCount, sizeof(MappingCoord)));
    if (perVertex != nullptr) {
      int32_t copied = mesh.mappingCount < mesh.vertexCount ? mesh.mappingCount : mesh.vertexCount;
      std::memcpy(perVertex, mesh.mapping, static_cast<size_t>(copied) * sizeof(MappingCoord));
      text.BeginMeshTextureCoords();
      text.WriteTextureCoords(mesh.vertexCount, perVertex);
      text.EndXBlock();
      GlobalFree(perVertex);
    }
  }
  text.EndXBlock();
}

}  // namespace

uint32_t ReadNamedObject() {
  ThreedsReaderState& reader = Reader();
  ChunkSpan chunk = BeginChunk();
  if (ReadObjectName() == -1) std::printf(">>>>* Dummy Object found\n");
  Text().BeginXFrame(reader.CurrentName);
  if (!reader.HierarchyPass) {
    reader.ParentWorldMatrix = reader.CurrentWorldMatrix;
    int32_t slot = reader.NodeIndex + 1;
    if (slot >= kThreedsTableEntries) {
      reader.tablesExceeded = true;
    } else {
      reader.FrameDepths[slot] = reader.FrameDepth;
      reader.FrameMatrixStack[reader.FrameDepth] = reader.CurrentWorldMatrix;
    }
  }
  RunChunkLoop(ChunkLoopKind::kSkip, chunk, [](uint16_t id) -> int64_t {
    switch (id) {
      case 0x4100:
        return ReadTriMesh();
      case 0x4600:
        std::printf(">>>> Found Light chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadLight();
      case 0x4700:
        std::printf(">>>> Found Camera chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadCamera();
      case 0xB000:
        std::printf(">>>> Found Obj/Frame chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadNestedKeyframer();
      default:
        return kChunkNotListed;
    }
  });
  if (!reader.HierarchyPass && !reader.tablesExceeded) CloseFramesAfterObject();
  return EndChunk(chunk);
}

uint32_t ReadTriMesh() {
  ThreedsReaderState& reader = Reader();
  ChunkSpan chunk = BeginChunk();
  char objectName[kThreedsNameBytes];
  std::snprintf(objectName, sizeof objectName, "%s", reader.CurrentName);
  char materialName[kThreedsNameBytes] = "";
  ReleaseMeshState();
  D3DXMatrixIdentity(&MeshMatrix());
  bool localAxesRead = false;
  RunChunkLoop(ChunkLoopKind::kSkip, chunk, [&](uint16_t id) -> int64_t {
    switch (id) {
      case 0x4110:
        return ReadVertexList();
      case 0x4120: {
        char saved[kThreedsNameBytes];
        std::memcpy(saved, reader.CurrentName, sizeof saved);
        reader.CurrentName[0] = '\0';
        uint32_t length = ReadFaceList();
        std::memcpy(materialName, reader.CurrentName, sizeof materialName);
        std::memcpy(reader.CurrentName, saved, sizeof saved);
        return length;
      }
      case 0x4140:
        return ReadMappingCoords();
      case 0x4160:
        localAxesRead = true;
        return ReadMeshMatrix();
      default:
        return kChunkNotListed;
    }
  });
  // Faces are checked and their normals made once the whole mesh is read, so
  // the order of the vertex and face chunks does not matter.
  DropFacesOutsideVertices();
  ComputeFaceNormals();
  if (!reader.HierarchyPass) PlaceMeshInFrame();
  if (CurrentMesh().vertexCount > 0) WriteMesh(objectName, materialName, localAxesRead);
  ReleaseMeshState();
  return EndChunk(chunk);
}

uint32_t ReadVertexList() {
  MeshState& mesh = CurrentMesh();
  ChunkSpan chunk = BeginChunk();
  uint16_t count = Read3dsWord();
  std::printf("      Found (%d) number of vertices\n", static_cast<int>(count));
  if (mesh.vertices != nullptr) GlobalFree(mesh.vertices);
  mesh.vertexCount = CountWithin(count, kVertexBytes);
  mesh.vertices = static_cast<D3DVECTOR*>(AllocateMeshArray(mesh.vertexCount, sizeof(D3DVECTOR)));
  if (mesh.vertices == nullptr) mesh.vertexCount = 0;
  for (int32_t i = 0; i < mesh.vertexCount; ++i) {
    float x = Read3dsFloat();
    float y = Read3dsFloat();
    float z = Read3dsFloat();
    mesh.vertices[i] = D3DVECTOR{x, z, y};
  }
  return EndChunk(chunk);
}

uint32_t ReadFaceList() {
  MeshState& mesh = CurrentMesh();
  ChunkSpan chunk = BeginChunk();
  uint16_t count = Read3dsWord();
  if (mesh.faces != nullptr) GlobalFree(mesh.faces);
  mesh.faceCount = CountWithin(count, kFaceBytes);
  mesh.faces = static_cast<MeshFace*>(AllocateMeshArray(mesh.faceCount, sizeof(MeshFace)));
  if (mesh.faces == nullptr) mesh.faceCount = 0;
  for (int32_t i = 0; i < mesh.faceCount; ++i) {
    int32_t a = Read3dsWord();
    int32_t b = Read3dsWord();
    int32_t c = Read3dsWord();
    Read3dsWord();  // edge flags
    mesh.faces[i] = MeshFace{{a, c, b}};
  }
  RunChunkLoop(ChunkLoopKind::kSkip, chunk, [](uint16_t id) -> int64_t {
    switch (id) {
      case 0x4130: return ReadNameChunk();
      case 0x4150: return ReadSmoothingGroups();
      default: return kChunkNotListed;
    }
  });
  return EndChunk(chunk);
}

uint32_t ReadSmoothingGroups() {
  ChunkSpan chunk = BeginChunk();
  for (int32_t i = 0; i < CurrentMesh().faceCount && BytesLeftInChunk() >= 4; ++i) Read3dsDword();
  return EndChunk(chunk);
}

uint32_t ReadMappingCoords() {
  MeshState& mesh = CurrentMesh();
  ChunkSpan chunk = BeginChunk();
  uint16_t count = Read3dsWord();
  if (mesh.mapping != nullptr) GlobalFree(mesh.mapping);
  mesh.mappingCount = CountWithin(count, kMappingBytes);
  mesh.mapping = static_cast<MappingCoord*>(AllocateMeshArray(mesh.mappingCount, sizeof(MappingCoord)));
  if (mesh.mapping == nullptr) mesh.mappingCount = 0;
  for (int32_t i = 0; i < mesh.mappingCount; ++i) {
    float u = Read3dsFloat();
    float v = Read3dsFloat();
    mesh.mapping[i] = MappingCoord{u, v};
  }
  return EndChunk(chunk);
}

uint32_t ReadMeshMatrix() {
  ChunkSpan chunk = BeginChunk();
  D3DXMATRIX& matrix = MeshMatrix();
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) matrix.m[row][column] = Read3dsFloat();
  }
  // File axes (x, y, z) to output axes (x, z, y).
  for (int row = 0; row < 4; ++row) std::swap(matrix.m[row][1], matrix.m[row][2]);
  for (int column = 0; column < 3; ++column) std::swap(matrix.m[1][column], matrix.m[2][column]);
  matrix.m[0][3] = 0;
  matrix.m[1][3] = 0;
  matrix.m[2][3] = 0;
  matrix.m[3][3] = 1;
  return EndChunk(chunk);
}
