// The vertex and index arrays of a mesh and its vertex format.
#include <convert/mesh_utilities.h>

#include <cstring>
#include <cstdint>
#include <limits>

#include <convert/converter_frame.h>
#include <convert/vertex_layout.h>

// Returns false on a null mesh or on counts that are too large, before anything is freed. After
// that point the old arrays are gone, so a later refusal leaves both pointers null and indexCount
// 0, while vertexCount keeps its old value. vertexSize must already be set, because the vertex
// array is vertexSize times vertexCount bytes.
bool AllocateMeshBuffers(KvxMesh* mesh, uint32_t vertexCount, uint32_t indexCount) {
  if (!mesh || indexCount > kMaxMeshIndices) return false;
  // vertexCount is stored as an int32_t, so counts above 2147483647 are refused here.
  if (vertexCount > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
  delete[] mesh->vertices;
  mesh->vertices = nullptr;
  delete[] mesh->indices;
  mesh->indices = nullptr;
  mesh->indexCount = 0;
  // A size_t is 32 bits in the DLLs.
  if (mesh->vertexSize > 0 && vertexCount > SIZE_MAX / mesh->vertexSize) return false;
  // Only counts that passed the size check reach this line. For example, with a 32-bit size_t and
  // 36-byte vertices, at most 119304647 vertices get here.
  mesh->vertexCount = static_cast<int32_t>(vertexCount);
  // A vertexSize of 0 gives an array of length zero, which new[] still returns as a non-null
  // pointer.
  mesh->vertices = new unsigned char[static_cast<size_t>(mesh->vertexSize) * vertexCount];
  // With no indices the pointer stays null, and ExpandStripsAndFans then reads the vertices in
  // order as their own index list.
  if (indexCount > 0) {
    mesh->indices = new uint16_t[indexCount];
    mesh->indexCount = indexCount;
  }
  return true;
}

// GetVertexLayout reads mesh->fvf, so the FVF is stored before the table is built, and the vertex
// size is taken from that table.
bool SetMeshFvf(KvxMesh* mesh, uint32_t fvf, uint32_t vertexCount, uint32_t indexCount) {
  if (!mesh) return false;
  mesh->fvf = fvf;
  VertexLayout table;
  GetVertexLayout(mesh, table);
  mesh->vertexSize = table[layout::kBytesPerVertex];
  return AllocateMeshBuffers(mesh, vertexCount, indexCount);
}

// Clearing fvf makes GetVertexLayout take the declaration path. Exactly kKvxDeclarationBytes are
// copied from the caller, so the caller's array must be that long.
bool SetMeshDeclaration(KvxMesh* mesh, const D3DVERTEXELEMENT9* declaration, uint32_t vertexSize,
                        uint32_t vertexCount, uint32_t indexCount) {
  if (!mesh || !declaration) return false;
  mesh->fvf = 0;
  mesh->vertexSize = vertexSize;
  std::memcpy(mesh->declaration, declaration, kKvxDeclarationBytes);
  // The old device declaration is released before a new one is made. If creation then fails, the
  // mesh has none, and its buffers are left as they were.
  if (mesh->deviceDeclaration) {
    mesh->deviceDeclaration->Release();
    mesh->deviceDeclaration = nullptr;
  }
  IDirect3DDevice9* device = HostDevice();
  IDirect3DVertexDeclaration9* made = nullptr;
  if (!device || FAILED(device->CreateVertexDeclaration(mesh->declaration, &made)) || !made) return false;
  mesh->deviceDeclaration = made;
  return AllocateMeshBuffers(mesh, vertexCount, indexCount);
}
