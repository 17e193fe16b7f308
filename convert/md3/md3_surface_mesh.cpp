/*
 * Turns one MD3 frame of a surface into a mesh of the object model. BuildSurfaceMesh sizes the
 * mesh for the fixed vertex format, then writes each vertex's position with its axes swapped, a
 * zero normal, white diffuse and texture coordinates through the vertex layout table, stores the
 * triangles as 16-bit indices with reversed winding, and lets EnsureMeshNormals fill the normals.
 * TagMatrix gives the frame's base matrix from a tag.
 */
#include "md3_surface_mesh.h"

#include <cstring>

#include <convert/mesh_utilities.h>
#include <convert/vertex_layout.h>

#include "md3_rotation.h"

namespace {
void StoreUnit(unsigned char* vertices, uint32_t unit, const void* value) {
  // The layout table gives four-byte units, so unit 3 is byte 12 of the vertex.
  std::memcpy(vertices + size_t{unit} * 4, value, 4);
}
}  // namespace

D3DMATRIX TagMatrix(const Md3Tag& tag) {
  D3DMATRIX matrix = QuaternionToMatrix(tag.rotation[0], tag.rotation[1], tag.rotation[2], tag.rotation[3]);
  matrix.m[3][0] = tag.origin[0];
  // The same axis change as the vertices: an origin (1, 2, 3) lands as (1, -3, 2).
  matrix.m[3][1] = -tag.origin[2];
  matrix.m[3][2] = tag.origin[1];
  matrix.m[3][3] = 1.0f;
  return matrix;
}

bool BuildSurfaceMesh(KvxFrame* frame, const Md3Surface* surface, int32_t frameIndex, const Md3Tag* tag) {
  if (frame == nullptr || frame->mesh == nullptr || surface == nullptr || frameIndex < 0 ||
      static_cast<uint32_t>(frameIndex) >= surface->framePositionCount) {
    return false;
  }
  KvxMesh* mesh = frame->mesh;
  const uint32_t vertexCount = Md3SurfaceVertexCount(*surface);
  const uint32_t triangleCount = Md3SurfaceTriangleCount(*surface);
  const uint64_t indexCount = uint64_t{triangleCount} * 3;
  // The index count is taken in 64 bits so it cannot wrap before the limit check; 21845 triangles
  // give 65535 indices and pass, 21846 give 65538 and are refused.
  if (indexCount > kMaxMeshIndices || !SetMeshFvf(mesh, kMd3MeshFvf, vertexCount, static_cast<uint32_t>(indexCount))) {
    return false;
  }
  mesh->drawVertexCount = static_cast<int32_t>(vertexCount);
  mesh->drawPrimitiveCount = static_cast<int32_t>(triangleCount);
  mesh->primitiveType = D3DPT_TRIANGLELIST;

  VertexLayout table;
  GetVertexLayout(mesh, table);
  // Without a tag the frame keeps the matrix it had.
  if (tag != nullptr) frame->baseMatrix = TagMatrix(*tag);

  const float* positions = surface->framePositions[frameIndex];
  const float* texCoords = surface->textureCoordinates;
  const float zero = 0.0f;
  for (uint32_t v = 0; v < vertexCount; ++v) {
    unsigned char* vertex = mesh->vertices + size_t{v} * mesh->vertexSize;
    // The file's z axis points up; the object model's y does.
    const float x = positions[v * 3], y = -positions[v * 3 + 2], z = positions[v * 3 + 1];
    StoreUnit(vertex, table[layout::kPositionX], &x);
    StoreUnit(vertex, table[layout::kPositionY], &y);
    StoreUnit(vertex, table[layout::kPositionZ], &z);
    // Normals come from the device below, for the vertices a triangle uses;
    // the others keep a zero normal rather than stale bytes.
    StoreUnit(vertex, table[layout::kNormalX], &zero);
    StoreUnit(vertex, table[layout::kNormalY], &zero);
    StoreUnit(vertex, table[layout::kNormalZ], &zero);
    StoreUnit(vertex, table[layout::kDiffuse], &kMd3VertexDiffuse);
    StoreUnit(vertex, table[layout::TexCoord(0, 0)], &texCoords[v * 2]);
    StoreUnit(vertex, table[layout::TexCoord(0, 1)], &texCoords[v * 2 + 1]);
  }
  // The winding is reversed along with the change of axes.
  for (uint32_t t = 0; t < triangleCount; ++t) {
    const int32_t* triangle = surface->triangles + size_t{t} * 3;
    // A triangle (a, b, c) is stored as (a, c, b).
    mesh->indices[t * 3 + 0] = static_cast<uint16_t>(triangle[0]);
    mesh->indices[t * 3 + 1] = static_cast<uint16_t>(triangle[2]);
    mesh->indices[t * 3 + 2] = static_cast<uint16_t>(triangle[1]);
  }
  // After the indices, since the normals are worked out from the triangles.
  EnsureMeshNormals(mesh);
  return true;
}
