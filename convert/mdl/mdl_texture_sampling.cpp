#include "mdl_texture_sampling.h"

#include <cstring>
#include <vector>

#include "mdl_format.h"

int MdlTextureSide(int32_t side) {
  int out = 1;
  while (out < side && out < mdl::kTexelsMaxSide) out *= 2;
  return out;
}

MdlSamplePair MdlSamplePositions(int i, int32_t sourceSide, int outputSide) {
  double step = static_cast<double>(sourceSide) / outputSide;
  return MdlSamplePair{static_cast<int32_t>((i + 0.25) * step), static_cast<int32_t>((i + 0.75) * step)};
}

void ResampleMdlTexture(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                        int outW, int outH, uint8_t* texels, int64_t pitch) {
  // Every row samples the same columns: their positions once, not per texel.
  std::vector<MdlSamplePair> sampledColumns(outW > 0 ? static_cast<size_t>(outW) : 0);
  for (int i = 0; i < outW; ++i) sampledColumns[static_cast<size_t>(i)] = MdlSamplePositions(i, width, outW);
  for (int j = 0; j < outH; ++j) {
    MdlSamplePair rows = MdlSamplePositions(j, height, outH);
    uint8_t* row = texels + j * pitch;
    for (int i = 0; i < outW; ++i) {
      const MdlSamplePair& columns = sampledColumns[static_cast<size_t>(i)];
      const int64_t at[4] = {
          int64_t{rows.first} * width + columns.first, int64_t{rows.first} * width + columns.second,
          int64_t{rows.second} * width + columns.first, int64_t{rows.second} * width + columns.second};
      uint32_t sum[3] = {0, 0, 0};
      for (int64_t offset : at) {
        const uint8_t* colour = palette + 3 * pixels[offset];
        for (int c = 0; c < 3; ++c) sum[c] += colour[c];
      }
      uint32_t texel = 0xFF000000u | (sum[0] >> 2) << 16 | (sum[1] >> 2) << 8 | (sum[2] >> 2);
      std::memcpy(row + 4 * i, &texel, sizeof texel);
    }
  }
}
