// Turning an 8-bit palette image of any size into 32-bit texels whose sides
// are powers of two no larger than 256.
#pragma once

#include <cstdint>

// The output side for a source side: the next power of two, cut to 256.
int MdlTextureSide(int32_t side);

// The two source positions that output position i of `outputSide` samples
// along a source side of `sourceSide` texels.
struct MdlSamplePair {
  int32_t first = 0;
  int32_t second = 0;
};
MdlSamplePair MdlSamplePositions(int i, int32_t sourceSide, int outputSide);

// Fills outW x outH texels (0xAARRGGBB, alpha 255), row after row with
// `pitch` bytes between row starts. pixels holds width x height indices,
// palette 256 RGB triples.
void ResampleMdlTexture(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                        int outW, int outH, uint8_t* texels, int64_t pitch);
