// The triangle mesh being read: arrays from the Windows global heap, emptied
// at the start of every mesh chunk and released at its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <d3dx9.h>

#include "x_text_buffer.h"

struct MeshState {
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

MeshState& CurrentMesh();
D3DXMATRIX& MeshMatrix();
// Frees every array and resets the counts.
void ReleaseMeshState();
void ReleaseMesh(MeshState& mesh);
// Fixed global memory for count elements of elementBytes; null for count 0.
void* AllocateMeshArray(int32_t count, size_t elementBytes);
// The same for an array its caller writes whole: not cleared first.
void* AllocateFilledMeshArray(int32_t count, size_t elementBytes);

// Drops faces that name a vertex the mesh does not have, so that nothing is
// computed or written from vertices that do not exist.
void DropFacesOutsideVertices();
// Three flat normals per face, all pointing the face's way, in the space the
// vertices stand in when it is called.
void ComputeFaceNormals(MeshState& mesh);
// Each vertex v becomes TransformPoint(v, matrix); one whose transform fails
// stays as it was.
void TransformVertices(const D3DXMATRIX& matrix);
