// Models whose records share what they point at, for the tests and the fuzz
// seeds: every use of the shared record costs as much as one of its own.
#pragma once

#include <cstdint>
#include <vector>

namespace mdl_test {

// The most vertices a strip may have: its normals pass indexes it in 16 bits.
inline constexpr int kLongestStrip = 21847;

// meshCount meshes whose command offsets all point at the first mesh's one
// strip of stripVertices vertices.
std::vector<uint8_t> MeshesOnOneStrip(int meshCount, int stripVertices);

// textureCount texture records "t0.bmp", "t1.bmp", ... of side x side texels
// that all point at one pixel block, in a record table at the file's end.
std::vector<uint8_t> TexturesOnOnePixelBlock(int textureCount, int side);
// The same over blockCount pixel blocks, record i on block i % blockCount.
std::vector<uint8_t> TexturesOnPixelBlocks(int textureCount, int side, int blockCount);

}  // namespace mdl_test
