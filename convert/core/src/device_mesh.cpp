// Copies of a mesh on the borrowed device, so that D3DX can compute its
// normals, and the way back.
#include <convert/mesh_utilities.h>

#include <algorithm>
#include <cstring>

#include <convert/com_reference.h>
#include <convert/converter_frame.h>
#include <convert/vertex_layout.h>

namespace {

// Locks the whole buffer and copies at most its own desc.Size bytes, so a mesh array longer than
// the device buffer is cut instead of overrunning it. A shorter array leaves the rest of the
// buffer unchanged. Returns false for a null buffer or source, or when GetDesc or Lock fails.
template <typename Buffer, typename Desc>
bool CopyInto(Buffer* buffer, const void* from, size_t bytes) {
  if (!buffer || !from) return false;
  Desc desc;
  void* memory = nullptr;
  if (FAILED(buffer->GetDesc(&desc)) || FAILED(buffer->Lock(0, 0, &memory, 0))) return false;
  std::memcpy(memory, from, std::min<size_t>(bytes, desc.Size));
  buffer->Unlock();
  return true;
}

// The reverse of CopyInto with the same bound: at most desc.Size bytes reach the mesh array, and
// no more than bytes when the array is the smaller.
template <typename Buffer, typename Desc>
bool CopyOut(Buffer* buffer, void* to, size_t bytes) {
  if (!buffer || !to) return false;
  Desc desc;
  void* memory = nullptr;
  if (FAILED(buffer->GetDesc(&desc)) || FAILED(buffer->Lock(0, 0, &memory, 0))) return false;
  std::memcpy(to, memory, std::min<size_t>(bytes, desc.Size));
  buffer->Unlock();
  return true;
}

// A vertexCount of zero or below gives 0 bytes, so the copies move nothing rather than a size made
// from a negative count.
size_t VertexBytes(const KvxMesh* mesh) {
  return mesh->vertexCount > 0 ? static_cast<size_t>(mesh->vertexCount) * mesh->vertexSize : 0;
}

}  // namespace

// Indices are two bytes each, so 300 indices copy 600 bytes.
bool CopyIndicesToBuffer(const KvxMesh* mesh, IDirect3DIndexBuffer9* buffer) {
  return mesh && CopyInto<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>(buffer, mesh->indices,
                                                                        static_cast<size_t>(mesh->indexCount) * 2);
}

bool CopyVerticesToBuffer(const KvxMesh* mesh, IDirect3DVertexBuffer9* buffer) {
  return mesh && CopyInto<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>(buffer, mesh->vertices, VertexBytes(mesh));
}

bool CopyIndicesFromBuffer(KvxMesh* mesh, IDirect3DIndexBuffer9* buffer) {
  return mesh && CopyOut<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>(buffer, mesh->indices,
                                                                       static_cast<size_t>(mesh->indexCount) * 2);
}

bool CopyVerticesFromBuffer(KvxMesh* mesh, IDirect3DVertexBuffer9* buffer) {
  return mesh && CopyOut<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>(buffer, mesh->vertices, VertexBytes(mesh));
}

// Makes a managed D3DX mesh on the host device from the mesh's face and vertex counts, using its
// FVF, or its declaration when fvf is 0, then fills the device buffers from the mesh's arrays. The
// caller owns the result. Returns null for a null mesh, no faces or vertices, or a failed
// creation.
ID3DXMesh* CreateDeviceMesh(KvxMesh* mesh) {
  if (!mesh) return nullptr;
  int32_t faces = mesh->drawPrimitiveCount;
  int32_t vertices = mesh->vertexCount;
  if (faces < 1) return nullptr;
  // When the faces need more indices than kMaxMeshIndices, faces are cut to kMaxDeviceMeshFaces
  // and vertices to at most kMaxDeviceMeshVertices. The mesh's own counts are changed to match, so
  // later copies and read-backs use the device mesh's sizes.
  if (static_cast<int64_t>(faces) * 3 > static_cast<int64_t>(kMaxMeshIndices)) {
    faces = kMaxDeviceMeshFaces;
    vertices = std::min(vertices, kMaxDeviceMeshVertices);
    mesh->drawPrimitiveCount = faces;
    mesh->vertexCount = vertices;
  }
  if (vertices < 1) return nullptr;
  ID3DXMesh* made = nullptr;
  HRESULT result = mesh->fvf != 0
                       ? D3DXCreateMeshFVF(faces, vertices, D3DXMESH_MANAGED, mesh->fvf, HostDevice(), &made)
                       : D3DXCreateMesh(faces, vertices, D3DXMESH_MANAGED, mesh->declaration, HostDevice(), &made);
  // Held from here, so a return below, or a std::bad_alloc from the index allocation, releases the
  // mesh unless release() hands it out.
  ComReference<ID3DXMesh> deviceMesh(made);
  if (FAILED(result) || !deviceMesh) return nullptr;

  ExpandStripsAndFans(mesh);
  // A mesh with no index array gets the plain list 0, 1, 2, and so on, three per face: 4 faces
  // give indices 0 to 11.
  if (!mesh->indices) {
    uint32_t count = static_cast<uint32_t>(faces) * 3;
    mesh->indices = new uint16_t[count];
    for (uint32_t i = 0; i < count; ++i) mesh->indices[i] = static_cast<uint16_t>(i);
    mesh->indexCount = count;
  }

  IDirect3DIndexBuffer9* indexBuffer = nullptr;
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  // A buffer that cannot be got leaves that part of the device mesh unfilled, and the mesh is
  // still returned. Each buffer got here holds a reference that is released after the copy.
  if (SUCCEEDED(deviceMesh->GetIndexBuffer(&indexBuffer))) {
    CopyIndicesToBuffer(mesh, indexBuffer);
    indexBuffer->Release();
  }
  if (SUCCEEDED(deviceMesh->GetVertexBuffer(&vertexBuffer))) {
    CopyVerticesToBuffer(mesh, vertexBuffer);
    vertexBuffer->Release();
  }
  return deviceMesh.release();
}

namespace {

// The device mesh's indices and vertices into the mesh's arrays.
void CopyBuffersBack(KvxMesh* mesh, ID3DXMesh* deviceMesh) {
  IDirect3DIndexBuffer9* indexBuffer = nullptr;
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  if (SUCCEEDED(deviceMesh->GetIndexBuffer(&indexBuffer))) {
    CopyIndicesFromBuffer(mesh, indexBuffer);
    indexBuffer->Release();
  }
  if (SUCCEEDED(deviceMesh->GetVertexBuffer(&vertexBuffer))) {
    CopyVerticesFromBuffer(mesh, vertexBuffer);
    vertexBuffer->Release();
  }
}

}  // namespace

// Lays the mesh out again for the device mesh's format and counts, with SetMeshFvf, or with
// SetMeshDeclaration and the device mesh's stride when it has no FVF. It then copies both buffers
// in. If the layout fails, nothing is copied.
void ReadBackDeviceMesh(KvxMesh* mesh, ID3DXMesh* deviceMesh) {
  if (!mesh || !deviceMesh) return;
  uint32_t vertices = deviceMesh->GetNumVertices();
  // Three indices per face: 100 faces read back 300 indices.
  uint32_t indices = deviceMesh->GetNumFaces() * 3;
  bool laidOut;
  if (deviceMesh->GetFVF() != 0) {
    laidOut = SetMeshFvf(mesh, deviceMesh->GetFVF(), vertices, indices);
  } else {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    laidOut = SUCCEEDED(deviceMesh->GetDeclaration(declaration)) &&
              SetMeshDeclaration(mesh, declaration, deviceMesh->GetNumBytesPerVertex(), vertices, indices);
  }
  if (!laidOut) return;
  CopyBuffersBack(mesh, deviceMesh);
}

namespace {

// The device mesh made from this mesh comes back at the mesh's own FVF and
// sizes: its arrays, which were copied in whole, take the copies back
// without being made again.
bool ReadBackInPlace(KvxMesh* mesh, ID3DXMesh* deviceMesh) {
  const uint32_t fvf = deviceMesh->GetFVF();
  // A declaration-based device mesh (FVF 0), a different FVF, a missing array or a negative count
  // each sends the caller to the full read-back instead.
  if (fvf == 0 || fvf != mesh->fvf || !mesh->vertices || !mesh->indices || mesh->vertexCount < 0) return false;
  if (deviceMesh->GetNumVertices() != static_cast<uint32_t>(mesh->vertexCount) ||
      deviceMesh->GetNumFaces() * 3 != mesh->indexCount) {
    return false;
  }
  VertexLayout table;
  GetFvfLayout(fvf, table);
  // The FVF's stride must equal the mesh's vertexSize, or vertexCount times vertexSize bytes would
  // not line up with the device vertices.
  if (table[layout::kBytesPerVertex] != mesh->vertexSize) return false;
  CopyBuffersBack(mesh, deviceMesh);
  return true;
}

}  // namespace

// Normals are computed on a device copy and taken back in place when that copy still matches the
// mesh, otherwise by laying the mesh out again. Nothing changes when no device mesh can be made,
// and the ComReference releases the copy on every path.
void ComputeMeshNormals(KvxMesh* mesh) {
  ComReference<ID3DXMesh> deviceMesh(CreateDeviceMesh(mesh));
  if (!deviceMesh) return;
  D3DXComputeNormals(deviceMesh.get(), nullptr);
  if (!ReadBackInPlace(mesh, deviceMesh.get())) ReadBackDeviceMesh(mesh, deviceMesh.get());
}

void EnsureMeshNormals(KvxMesh* mesh) {
  VertexLayout table;
  GetVertexLayout(mesh, table);
  // Runs only when the layout table gives nonzero entries for both kPositionZ and kNormalZ; any
  // other layout leaves the mesh alone.
  if (table[layout::kPositionZ] != 0 && table[layout::kNormalZ] != 0) ComputeMeshNormals(mesh);
}
