/*
 * Gives every corner of every face its own normal, so normalCount ends at three per face and
 * normalIndices[f] lists 3f, 3f+1, 3f+2. Each normal is the unit cross product of the corner's two
 * outgoing edges, reversed for a mirrored mesh.
 */
#include <cmath>

#include "threeds_mesh_state.h"

void ComputeFaceNormals(InputCostBudget& budget, MeshState& mesh, bool mirrored) {
  if (mesh.faceCount <= 0) return;
  mesh.normals = TakeMeshArray<D3DVECTOR>(budget, mesh.arrays->normals, mesh.faceCount * 3);
  mesh.normalIndices = TakeMeshArray<MeshFace>(budget, mesh.arrays->normalIndices, mesh.faceCount);
  // When either array cannot be had the mesh keeps its earlier normalCount.
  if (mesh.normals == nullptr || mesh.normalIndices == nullptr) return;
  mesh.normalCount = 0;
  const float unitDiagonal = 1.0f / std::sqrt(3.0f);
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    for (int j = 0; j < 3; ++j) {
      const D3DVECTOR& r = mesh.vertices[mesh.faces[f].index[j]];
      const D3DVECTOR& s = mesh.vertices[mesh.faces[f].index[(j + 1) % 3]];
      const D3DVECTOR& t = mesh.vertices[mesh.faces[f].index[(j + 2) % 3]];
      D3DVECTOR a{s.x - r.x, s.y - r.y, s.z - r.z};
      D3DVECTOR b{t.x - r.x, t.y - r.y, t.z - r.z};
      // For corners (0,0,0), (1,0,0), (0,1,0) the edges are (1,0,0) and (0,1,0), giving (0,0,1).
      D3DVECTOR n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
      float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      if (length != 0) {
        n = D3DVECTOR{n.x / length, n.y / length, n.z / length};
        if (mirrored) n = D3DVECTOR{-n.x, -n.y, -n.z};
      } else {
        // A face without area still gets a unit normal.
        n = D3DVECTOR{unitDiagonal, unitDiagonal, unitDiagonal};
      }
      mesh.normals[mesh.normalCount] = n;
      mesh.normalIndices[f].index[j] = mesh.normalCount;
      ++mesh.normalCount;
    }
  }
}
