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
  // Sides that stay as they are sample one source texel four times: its
  // colour is the average.
  if (outW == width && outH == height) {
    // One texel per palette entry, made once: a texel is then one look-up.
    uint32_t colours[256];
    for (int k = 0; k < 256; ++k) {
      const uint8_t* colour = palette + 3 * k;
      colours[k] = 0xFF000000u | uint32_t{colour[0]} << 16 | uint32_t{colour[1]} << 8 | colour[2];
    }
    for (int j = 0; j < outH; ++j) {
      const uint8_t* source = pixels + int64_t{j} * width;
      uint8_t* row = texels + j * pitch;
      for (int i = 0; i < outW; ++i) std::memcpy(row + 4 * i, &colours[source[i]], sizeof(uint32_t));
    }
    return;
  }
  // Each palette colour with its channels 16 bits apart: four of them add up
  // in one sum without a channel reaching into the next (4 x 255 < 65536).
  uint64_t spread[256];
  for (int k = 0; k < 256; ++k) {
    spread[k] = uint64_t{palette[3 * k]} << 32 | uint64_t{palette[3 * k + 1]} << 16 | palette[3 * k + 2];
  }
  // Every row samples the same columns: their positions once, not per texel.
  std::vector<MdlSamplePair> sampledColumns(outW > 0 ? static_cast<size_t>(outW) : 0);
  for (int i = 0; i < outW; ++i) sampledColumns[static_cast<size_t>(i)] = MdlSamplePositions(i, width, outW);
  // The two samples of each output column added up per source row; an
  // output row adds two such rows. A source row that two output rows (or both
  // samples of one) take is added up once.
  std::vector<uint64_t> pairSums(2 * sampledColumns.size());
  int32_t pairRow[2] = {-1, -1};
  auto rowSums = [&](int32_t sourceRow, int32_t keep) -> const uint64_t* {
    for (int slot = 0; slot < 2; ++slot) {
      if (pairRow[slot] == sourceRow) return pairSums.data() + slot * sampledColumns.size();
    }
    const int slot = pairRow[0] == keep ? 1 : 0;
    uint64_t* sums = pairSums.data() + slot * sampledColumns.size();
    const uint8_t* source = pixels + int64_t{sourceRow} * width;
    for (size_t i = 0; i < sampledColumns.size(); ++i) {
      sums[i] = spread[source[sampledColumns[i].first]] + spread[source[sampledColumns[i].second]];
    }
    pairRow[slot] = sourceRow;
    return sums;
  };
  for (int j = 0; j < outH; ++j) {
    MdlSamplePair rows = MdlSamplePositions(j, height, outH);
    const uint64_t* upper = rowSums(rows.first, -1);
    const uint64_t* lower = rowSums(rows.second, rows.first);
    uint8_t* row = texels + j * pitch;
    for (int i = 0; i < outW; ++i) {
      const uint64_t sum = upper[i] + lower[i];
      const uint32_t red = static_cast<uint32_t>(sum >> 32) & 0xFFFFu;
      const uint32_t green = static_cast<uint32_t>(sum >> 16) & 0xFFFFu;
      const uint32_t blue = static_cast<uint32_t>(sum) & 0xFFFFu;
      uint32_t texel = 0xFF000000u | (red >> 2) << 16 | (green >> 2) << 8 | (blue >> 2);
      std::memcpy(row + 4 * i, &texel, sizeof texel);
    }
  }
}
