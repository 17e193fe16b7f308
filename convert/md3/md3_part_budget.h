// What the meshes made from one part may cost. Every frame of a surface
// becomes a frame with a mesh of its own, so surfaces times frames can ask
// for far more than the file holds: surfaces without vertices need no vertex
// records for any number of frames, and surfaces may share their records.
// Each surface is charged before it is read; a part that asks for more than
// its file's bytes allow is refused.
#pragma once

#include <cstdint>

// The records of one frame with its mesh, and their streams in the block.
inline constexpr uint64_t kMd3FrameCostBytes = 2048;
// One vertex: its position as read, its mesh vertex, that vertex in the block.
inline constexpr uint64_t kMd3VertexCostBytes = 12 + 36 + 36;
// One triangle: its three 16-bit indices in the mesh and in the block.
inline constexpr uint64_t kMd3TriangleCostBytes = 6 + 6;
// Real parts cost about 13 bytes per byte of their file; a part of
// four-vertex surfaces alone about 75.
inline constexpr uint64_t kMd3CostPerFileByte = 128;

inline uint64_t Md3PartBudget(uint64_t fileBytes) {
  return fileBytes > UINT64_MAX / kMd3CostPerFileByte ? UINT64_MAX : fileBytes * kMd3CostPerFileByte;
}

// Charges a surface whose mesh of frame 0 and framesRead vertex-frame meshes
// each hold vertexCount vertices and triangleCount triangles; false, with the
// budget unchanged, when it does not fit.
inline bool ChargeMd3Surface(uint64_t& budget, uint32_t framesRead, uint32_t vertexCount, uint32_t triangleCount) {
  const uint64_t meshes = uint64_t{framesRead} + 1;
  const uint64_t perMesh =
      kMd3FrameCostBytes + uint64_t{vertexCount} * kMd3VertexCostBytes + uint64_t{triangleCount} * kMd3TriangleCostBytes;
  // Divided, not multiplied: the product of two counts of the file can wrap.
  if (perMesh > budget / meshes) return false;
  budget -= perMesh * meshes;
  return true;
}
