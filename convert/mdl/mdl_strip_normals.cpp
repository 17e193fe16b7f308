#include "mdl_strip_normals.h"

#include <algorithm>

#include <convert/com_reference.h>
#include <convert/converter_frame.h>
#include <convert/mesh_utilities.h>

#include "mdl_format.h"

namespace {

// Triangle k of the list a strip or fan of vertices 0 to n - 1 becomes, as
// ExpandStripsAndFans makes it.
void StripTriangle(bool fan, uint32_t k, uint16_t corners[3]) {
  if (fan) {
    corners[0] = 0;
    corners[1] = static_cast<uint16_t>(k + 1);
  } else {
    // Odd triangles swap their first two corners to keep the winding.
    corners[0] = static_cast<uint16_t>(k % 2 == 0 ? k : k + 1);
    corners[1] = static_cast<uint16_t>(k % 2 == 0 ? k + 1 : k);
  }
  corners[2] = static_cast<uint16_t>(k + 2);
}

void WriteStripIndices(ID3DXMesh* deviceMesh, bool fan, uint32_t faces) {
  IDirect3DIndexBuffer9* got = nullptr;
  if (FAILED(deviceMesh->GetIndexBuffer(&got)) || !got) return;
  const ComReference<IDirect3DIndexBuffer9> buffer(got);
  D3DINDEXBUFFER_DESC desc;
  void* memory = nullptr;
  if (SUCCEEDED(buffer->GetDesc(&desc)) && SUCCEEDED(buffer->Lock(0, 0, &memory, 0))) {
    auto* out = static_cast<uint16_t*>(memory);
    const size_t room = desc.Size / sizeof(uint16_t);
    const size_t count = std::min<size_t>(size_t{3} * faces, room);
    for (size_t i = 0; i < count; i += 3) {
      uint16_t corners[3];
      StripTriangle(fan, static_cast<uint32_t>(i / 3), corners);
      for (size_t c = 0; c < 3 && i + c < count; ++c) out[i + c] = corners[c];
    }
    buffer->Unlock();
  }
}

// The device mesh's vertex buffer, held while the mesh's vertices go in or
// come out.
ComReference<IDirect3DVertexBuffer9> VertexBufferOf(ID3DXMesh* deviceMesh) {
  IDirect3DVertexBuffer9* got = nullptr;
  if (FAILED(deviceMesh->GetVertexBuffer(&got))) return nullptr;
  return ComReference<IDirect3DVertexBuffer9>(got);
}

}  // namespace

bool ComputeStripNormals(KvxMesh* mesh) {
  if (!mesh || mesh->fvf != mdl::kStripFvf || mesh->indices || !mesh->vertices) return false;
  const bool fan = mesh->primitiveType == D3DPT_TRIANGLEFAN;
  if (!fan && mesh->primitiveType != D3DPT_TRIANGLESTRIP) return false;
  const int32_t vertices = mesh->vertexCount;
  const int32_t faces = mesh->drawPrimitiveCount;
  // The device mesh CreateDeviceMesh would make without cutting it down.
  if (vertices < 3 || faces != vertices - 2 || int64_t{faces} * 3 > int64_t{kMaxMeshIndices}) return false;

  ID3DXMesh* made = nullptr;
  if (FAILED(D3DXCreateMeshFVF(static_cast<DWORD>(faces), static_cast<DWORD>(vertices), D3DXMESH_MANAGED,
                               mesh->fvf, HostDevice(), &made)) ||
      !made) {
    return true;  // no device mesh: the normals stay as they are
  }
  const ComReference<ID3DXMesh> held(made);
  ID3DXMesh* deviceMesh = held.get();
  WriteStripIndices(deviceMesh, fan, static_cast<uint32_t>(faces));
  if (const auto vertexBuffer = VertexBufferOf(deviceMesh)) CopyVerticesToBuffer(mesh, vertexBuffer.get());
  D3DXComputeNormals(deviceMesh, nullptr);
  // Back at the mesh's own format and sizes only the vertices return (the
  // index list goes anyway); else the device mesh's arrays replace the
  // mesh's, as ComputeMeshNormals takes them.
  const bool inPlace = deviceMesh->GetFVF() == mesh->fvf &&
                       deviceMesh->GetNumVertices() == static_cast<DWORD>(vertices) &&
                       deviceMesh->GetNumFaces() == static_cast<DWORD>(faces);
  if (inPlace) {
    if (const auto vertexBuffer = VertexBufferOf(deviceMesh)) CopyVerticesFromBuffer(mesh, vertexBuffer.get());
  } else {
    ReadBackDeviceMesh(mesh, deviceMesh);
    delete[] mesh->indices;
    mesh->indices = nullptr;
    mesh->indexCount = 0;
  }
  return true;
}
