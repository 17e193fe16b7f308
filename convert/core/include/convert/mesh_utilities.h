// Arrays, vertex formats and device normals of a KvxMesh. The device is the
// one the converter frame borrowed (BindHostDevice).
#pragma once

#include <cstdint>

#include <convert/kvx_records.h>
#include <d3dx9.h>

inline constexpr uint32_t kMaxMeshIndices = 65535;
inline constexpr int32_t kMaxDeviceMeshFaces = 21845;
inline constexpr int32_t kMaxDeviceMeshVertices = 65534;

// Replaces the vertex and index arrays (vertexSize must be set); more than
// 65535 indices, or more vertex bytes than a size_t holds, fails and keeps
// the old arrays. Running out of memory throws std::bad_alloc, as every
// allocation of the converters does; Convert is where it ends.
bool AllocateMeshBuffers(KvxMesh* mesh, uint32_t vertexCount, uint32_t indexCount);
// Stores the FVF, takes vertexSize from its layout, allocates the arrays.
bool SetMeshFvf(KvxMesh* mesh, uint32_t fvf, uint32_t vertexCount, uint32_t indexCount);
// fvf 0 and the 65-element declaration; makes the device declaration (false
// when it cannot be made, arrays untouched), then allocates the arrays.
bool SetMeshDeclaration(KvxMesh* mesh, const D3DVERTEXELEMENT9* declaration, uint32_t vertexSize,
                        uint32_t vertexCount, uint32_t indexCount);
// A strip or fan becomes an indexed triangle list in place.
void ExpandStripsAndFans(KvxMesh* mesh);
// A D3DX mesh of drawPrimitiveCount faces holding the mesh's data, owned by
// the caller, or null. Leaves the mesh as an indexed triangle list.
ID3DXMesh* CreateDeviceMesh(KvxMesh* mesh);
// Replaces the mesh's layout and arrays by the device mesh's.
void ReadBackDeviceMesh(KvxMesh* mesh, ID3DXMesh* deviceMesh);
void ComputeMeshNormals(KvxMesh* mesh);
// ComputeMeshNormals when the layout has a position and a normal.
void EnsureMeshNormals(KvxMesh* mesh);

bool CopyIndicesToBuffer(const KvxMesh* mesh, IDirect3DIndexBuffer9* buffer);
bool CopyVerticesToBuffer(const KvxMesh* mesh, IDirect3DVertexBuffer9* buffer);
bool CopyIndicesFromBuffer(KvxMesh* mesh, IDirect3DIndexBuffer9* buffer);
bool CopyVerticesFromBuffer(KvxMesh* mesh, IDirect3DVertexBuffer9* buffer);
