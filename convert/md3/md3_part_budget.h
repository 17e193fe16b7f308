// What the meshes made from one part may cost, charged to the part's bound
// (convert/input_cost_budget.h). Every frame of a surface becomes a frame
// with a mesh of its own, so surfaces times frames can ask for far more than
// the file holds: surfaces without vertices need no vertex records for any
// number of frames, and surfaces may share their records, their shader
// table among them. Each surface is charged before it is read; a part that
// asks for more than its file's bytes allow is refused.
#pragma once

#include <cstdint>

#include <convert/input_cost_budget.h>

#include "md3_format.h"

// The records of one frame with its mesh, and their streams in the block.
inline constexpr uint64_t kMd3FrameCostBytes = 2048;
// One vertex: its position as read, its mesh vertex, that vertex in the block.
inline constexpr uint64_t kMd3VertexCostBytes = 12 + 36 + 36;
// One triangle: its three 16-bit indices in the mesh and in the block.
inline constexpr uint64_t kMd3TriangleCostBytes = 6 + 6;
// One shader: its base name as kept and the record it is read from.
inline constexpr uint64_t kMd3ShaderCostBytes = kMd3ShaderSlotBytes + kMd3ShaderRecordBytes;

// Charges a surface whose mesh of frame 0 and framesRead vertex-frame meshes
// each hold vertexCount vertices and triangleCount triangles, and whose
// shaderCount shaders are read once more, whoever else reads them; false,
// with the refusal noted in the budget, when it does not fit.
inline bool ChargeMd3Surface(InputCostBudget& budget, uint32_t framesRead, uint32_t vertexCount,
                             uint32_t triangleCount, uint32_t shaderCount) {
  const uint64_t meshes = uint64_t{framesRead} + 1;
  const uint64_t perMesh =
      kMd3FrameCostBytes + uint64_t{vertexCount} * kMd3VertexCostBytes + uint64_t{triangleCount} * kMd3TriangleCostBytes;
  return budget.Charge(meshes, perMesh, "surface frames") &&
         budget.Charge(shaderCount, kMd3ShaderCostBytes, "surface shaders");
}
