#include "threeds_mesh_state.h"

#include <platform_pages.h>
#include <windows.h>

#include "threeds_matrix.h"

namespace {
MeshState mesh;
D3DXMATRIX meshMatrix;
// Smaller arrays mostly lie in pages the heap already holds.
constexpr size_t kPreparedBytes = 65536;

template <typename T>
void FreeArray(T*& array) {
  if (array != nullptr) GlobalFree(array);
  array = nullptr;
}
}  // namespace

MeshState& CurrentMesh() { return mesh; }

D3DXMATRIX& MeshMatrix() { return meshMatrix; }

void ReleaseMesh(MeshState& state) {
  FreeArray(state.vertices);
  FreeArray(state.faces);
  FreeArray(state.normals);
  FreeArray(state.normalIndices);
  FreeArray(state.mapping);
  FreeArray(state.faceGroups);
  state = MeshState{};
}

void ReleaseMeshState() { ReleaseMesh(mesh); }

void* AllocateMeshArray(int32_t count, size_t elementBytes) {
  if (count <= 0) return nullptr;
  return GlobalAlloc(GPTR, static_cast<size_t>(count) * elementBytes);
}

void* AllocateFilledMeshArray(int32_t count, size_t elementBytes) {
  if (count <= 0) return nullptr;
  const size_t bytes = static_cast<size_t>(count) * elementBytes;
  void* array = GlobalAlloc(GMEM_FIXED, bytes);
  if (array != nullptr && bytes >= kPreparedBytes) platform::PreparePagesForWriting(array, bytes);
  return array;
}

void DropFacesOutsideVertices() {
  int32_t kept = 0;
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    const MeshFace& face = mesh.faces[f];
    bool inside = true;
    for (int32_t corner : face.index) inside = inside && corner >= 0 && corner < mesh.vertexCount;
    if (!inside) continue;
    if (mesh.faceGroups != nullptr) mesh.faceGroups[kept] = mesh.faceGroups[f];
    mesh.faces[kept++] = face;
  }
  mesh.faceCount = kept;
}

void TransformVertices(const D3DXMATRIX& matrix) {
  for (int32_t i = 0; i < mesh.vertexCount; ++i) {
    D3DVECTOR moved;
    if (TransformPoint(&moved, &mesh.vertices[i], &matrix) == 0) mesh.vertices[i] = moved;
  }
}
