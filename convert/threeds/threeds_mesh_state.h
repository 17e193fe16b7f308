// The triangle mesh being read: arrays of the reader state, emptied at the
// start of every mesh chunk and at its end, their memory kept for the next
// mesh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <convert/input_cost_budget.h>
#include <d3dx9.h>

#include "threeds_kept_arrays.h"
#include "x_text_buffer.h"

// Where a mesh's arrays lie: one set for the mesh being read, one for the
// face group part being written from it.
struct MeshArrays {
  KeptArray vertices;
  KeptArray faces;
  KeptArray normals;
  KeptArray normalIndices;
  KeptArray mapping;
  KeptArray faceGroups;
};

struct MeshState {
  MeshArrays* arrays = nullptr;
  int32_t vertexCount = 0;
  D3DVECTOR* vertices = nullptr;  // (x, z, y) of the file's (x, y, z)
  int32_t faceCount = 0;
  MeshFace* faces = nullptr;      // (a, c, b) of the file's (a, b, c)
  int32_t normalCount = 0;
  D3DVECTOR* normals = nullptr;   // three per face
  MeshFace* normalIndices = nullptr;
  int32_t materialIndex = 0;
  int32_t mappingCount = 0;
  MappingCoord* mapping = nullptr;
  // The face material groups (0x4130) by name, and each face's group, or
  // kNoFaceGroup for a face that no group lists.
  std::vector<std::string> faceGroupNames;
  int32_t* faceGroups = nullptr;
};

inline constexpr int32_t kNoFaceGroup = -1;

// An empty mesh over the given arrays.
inline MeshState MeshOver(MeshArrays& arrays) {
  MeshState mesh;
  mesh.arrays = &arrays;
  return mesh;
}

struct ThreedsReaderState;

// Empties the mesh: no arrays, no counts; the memory stays kept.
void ReleaseMesh(MeshState& mesh);

// Room for count elements in kept, which its caller writes whole, charged to
// the budget when the array grows; null for count 0 or when the file may not
// cost that much.
template <typename T>
T* TakeMeshArray(InputCostBudget& budget, KeptArray& kept, int32_t count) {
  if (count <= 0) return nullptr;
  const size_t bytes = static_cast<size_t>(count) * sizeof(T);
  if (kept.Bytes() < bytes && !budget.Charge(1, bytes, "mesh arrays")) return nullptr;
  return static_cast<T*>(kept.Take(bytes));
}

// Drops faces that name a vertex the mesh does not have, so that nothing is
// computed or written from vertices that do not exist.
void DropFacesOutsideVertices(MeshState& mesh);
// Three flat normals per face, all pointing the face's way, in the space the
// vertices stand in when it is called. When that space is a mirror image of
// the file's (mirrored), the winding there runs the other way round, so the
// normals are turned to keep pointing where the file's winding says.
void ComputeFaceNormals(InputCostBudget& budget, MeshState& mesh, bool mirrored);
// Each vertex v becomes TransformPoint(v, matrix); one whose transform fails
// stays as it was.
void TransformVertices(MeshState& mesh, const D3DXMATRIX& matrix);
