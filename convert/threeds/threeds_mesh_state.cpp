/*
 * Resets a mesh, compacts its faces in place, and moves its vertices.
 */
#include "threeds_mesh_state.h"

#include "threeds_matrix.h"

void ReleaseMesh(MeshState& state) { state = MeshOver(*state.arrays); }

void DropFacesOutsideVertices(MeshState& mesh) {
  int32_t kept = 0;
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    const MeshFace& face = mesh.faces[f];
    bool inside = true;
    for (int32_t corner : face.index) inside = inside && corner >= 0 && corner < mesh.vertexCount;
    if (!inside) continue;
    // Group entries shift in step with their faces, so faceGroups[i] still belongs to faces[i];
    // with face 1 dropped, face 2 and its group both move to slot 1.
    if (mesh.faceGroups != nullptr) mesh.faceGroups[kept] = mesh.faceGroups[f];
    mesh.faces[kept++] = face;
  }
  mesh.faceCount = kept;
}

void TransformVertices(MeshState& mesh, const D3DXMATRIX& matrix) {
  for (int32_t i = 0; i < mesh.vertexCount; ++i) {
    D3DVECTOR moved;
    if (TransformPoint(&moved, &mesh.vertices[i], &matrix) == 0) mesh.vertices[i] = moved;
  }
}
