// What the records a model asks for cost against its file's bound and the
// conversion's ceilings (convert/input_cost_budget.h). Meshes may share one
// strip list and textures one pixel block, so every use is charged.
#pragma once

#include <cstdint>

namespace mdl {

// One strip vertex: its strip record, its bone number, the mesh vertex, the
// indices of the normals pass and the vertex in the block.
inline constexpr uint64_t kStripVertexCost = 32 + 4 + 32 + 6 + 32 + 4;
// One strip before its vertices and bones: its frame and mesh records and
// their streams in the block.
inline constexpr uint64_t kStripCost = 2048;
// One bone of one strip's mesh: its record and its offset matrix in the block.
inline constexpr uint64_t kStripBoneCost = 192;
// One output texel in memory: the locked level and the rest of its mip
// chain.
inline constexpr uint64_t kTexelCost = 4 + 2;
// One texture before its texels: the texture object.
inline constexpr uint64_t kTextureCost = 1024;
// A texture's BMP file in the data folder, charged as the disk blocks it
// takes: four bytes a texel behind a file header and the largest info header
// an image writer gives (14 + 124 bytes).
inline constexpr uint64_t kBmpHeaderBytes = 14 + 124;
inline constexpr uint64_t TextureFileBytes(uint64_t texels) { return kBmpHeaderBytes + 4 * texels; }
// One bone matrix of one animation sample: in the model's sample store and
// in the block.
inline constexpr uint64_t kSampleMatrixCost = 64 + 64;

}  // namespace mdl
