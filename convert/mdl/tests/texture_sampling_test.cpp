/*
 * Checks the texture resampler. MdlTextureSide rounds a side up to a power of two capped at 256,
 * and ResampleMdlTexture maps 8-bit palette indices through a 768-byte RGB palette into opaque
 * 32-bit texels of that size. Each output texel averages four source samples, taken at a quarter
 * and at three quarters of its span in each direction. The helpers build a ramp palette, an index
 * pattern and a packed output image, so that each test can recompute the expected texels itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "mdl_texture_sampling.h"

namespace {

// Texels are stored row by row, and At takes column i and row j.
struct Image {
  int width, height;
  std::vector<uint32_t> texels;
  uint32_t At(int i, int j) const { return texels[j * width + i]; }
};

// Palette entry k is (k, 255 - k, k / 2).
std::array<uint8_t, 768> RampPalette() {
  std::array<uint8_t, 768> palette;
  for (int k = 0; k < 256; ++k) {
    palette[3 * k] = static_cast<uint8_t>(k);
    palette[3 * k + 1] = static_cast<uint8_t>(255 - k);
    palette[3 * k + 2] = static_cast<uint8_t>(k / 2);
  }
  return palette;
}

// Packs a colour as alpha, red, green, blue from the top byte down, with alpha 0xFF; (10, 0, 0)
// gives 0xFF0A0000.
uint32_t Colour(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

Image Resample(const std::vector<uint8_t>& pixels, int width, int height, const std::array<uint8_t, 768>& palette) {
  // The output sides come from MdlTextureSide, and the pitch of 4 * width bytes leaves no padding
  // between rows.
  Image image{MdlTextureSide(width), MdlTextureSide(height), {}};
  image.texels.assign(static_cast<size_t>(image.width) * image.height, 0);
  ResampleMdlTexture(pixels.data(), width, height, palette.data(), image.width, image.height,
                     reinterpret_cast<uint8_t*>(image.texels.data()), 4 * image.width);
  return image;
}

std::vector<uint8_t> Pattern(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) pixels[r * width + c] = static_cast<uint8_t>((r * 7 + c * 13) & 0xFF);
  return pixels;
}

TEST(MdlTextureSampling, SidesRoundUpToPowersOfTwoNoLargerThan256) {
  const std::pair<int32_t, int> cases[] = {{1, 1},   {2, 2},   {3, 4},     {20, 32},  {50, 64},
                                           {64, 64}, {100, 128}, {256, 256}, {300, 256}, {512, 256}, {0, 1}};
  for (auto [side, expected] : cases) EXPECT_EQ(expected, MdlTextureSide(side)) << side;
}

TEST(MdlTextureSampling, OutputTexelsAverageTheirFourSamples) {
  const auto palette = RampPalette();
  struct Case {
    int width, height, outW, outH;
  } cases[] = {{64, 64, 64, 64}, {512, 512, 256, 256}, {100, 50, 128, 64}, {300, 20, 256, 32}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    std::vector<uint8_t> pixels = Pattern(c.width, c.height);
    Image image = Resample(pixels, c.width, c.height, palette);
    ASSERT_EQ(c.outW, image.width);
    ASSERT_EQ(c.outH, image.height);
    for (int j = 0; j < image.height; ++j) {
      for (int i = 0; i < image.width; ++i) {
        // With 512 → 256 the ratio is 2, so texel 3 samples columns 6 and 7. With 100 → 128 the
        // ratio is 0.78125, so texel 0 samples column 0 twice.
        int c1 = static_cast<int>((i + 0.25) * (double(c.width) / c.outW));
        int c2 = static_cast<int>((i + 0.75) * (double(c.width) / c.outW));
        int r1 = static_cast<int>((j + 0.25) * (double(c.height) / c.outH));
        int r2 = static_cast<int>((j + 0.75) * (double(c.height) / c.outH));
        uint32_t sum[3] = {};
        for (int index : {pixels[r1 * c.width + c1], pixels[r1 * c.width + c2], pixels[r2 * c.width + c1],
                          pixels[r2 * c.width + c2]}) {
          for (int k = 0; k < 3; ++k) sum[k] += palette[3 * index + k];
        }
        // Each channel's four-sample sum is shifted right by 2, which drops the remainder.
        ASSERT_EQ(Colour(sum[0] >> 2, sum[1] >> 2, sum[2] >> 2), image.At(i, j)) << i << "," << j;
      }
    }
  }
}

TEST(MdlTextureSampling, SameSizeTexturesKeepEveryPaletteColour) {
  const auto palette = RampPalette();
  std::vector<uint8_t> pixels = Pattern(64, 64);
  Image image = Resample(pixels, 64, 64, palette);
  for (int j = 0; j < 64; ++j)
    for (int i = 0; i < 64; ++i) {
      // At equal size both samples of texel i fall in source column i, so every texel is exactly
      // its palette colour.
      int k = pixels[j * 64 + i];
      ASSERT_EQ(Colour(k, 255 - k, k / 2), image.At(i, j));
    }
}

TEST(MdlTextureSampling, HalvedTexturesAverageTwoByTwoBlocks) {
  const auto palette = RampPalette();
  std::vector<uint8_t> pixels = Pattern(512, 512);
  Image image = Resample(pixels, 512, 512, palette);
  // Red equals the index in the ramp palette, so averaging the four indices of each 2 x 2 block
  // predicts the red channel; rows and columns are spot-checked at strides of 37 and 29.
  for (int j = 0; j < 256; j += 37)
    for (int i = 0; i < 256; i += 29) {
      uint32_t red = 0;
      for (int r : {2 * j, 2 * j + 1})
        for (int c : {2 * i, 2 * i + 1}) red += pixels[r * 512 + c];
      EXPECT_EQ(red >> 2, (image.At(i, j) >> 16) & 0xFF) << i << "," << j;
    }
}

TEST(MdlTextureSampling, AveragesDropTheRemainderAndAlphaIsOpaque) {
  std::array<uint8_t, 768> palette = {};
  palette[3 * 1] = 10;
  palette[3 * 2] = 11;
  const std::vector<uint8_t> pixels = {1, 2, 2, 2};  // red 10, 11, 11, 11
  // One output texel over the 2 x 2 source takes all four samples.
  uint32_t texel;
  // From 2 x 2 to 1 x 1 the ratio is 2, so the samples fall at 0.5 and 1.5, which are source
  // pixels 0 and 1 on each axis.
  ResampleMdlTexture(pixels.data(), 2, 2, palette.data(), 1, 1, reinterpret_cast<uint8_t*>(&texel), 4);
  EXPECT_EQ(0xFF0A0000u, texel);  // 43 >> 2 = 10
  Image image = Resample(pixels, 2, 2, palette);
  for (uint32_t t : image.texels) EXPECT_EQ(0xFFu, t >> 24);
}

TEST(MdlTextureSampling, RowsFollowTheLockedPitch) {
  const auto palette = RampPalette();
  std::vector<uint8_t> pixels = Pattern(4, 2);
  // Three rows of 24 bytes are filled with 0xEE. A row of four texels takes only 16 bytes, so
  // bytes 16 to 23 are padding, and the third row lies beyond the two rows written.
  std::vector<uint8_t> level(3 * 24, 0xEE);
  ResampleMdlTexture(pixels.data(), 4, 2, palette.data(), 4, 2, level.data(), 24);
  for (int b = 16; b < 24; ++b) EXPECT_EQ(0xEE, level[b]) << "padding of row 0 untouched";
  uint32_t second;
  std::memcpy(&second, level.data() + 24, 4);
  // pixels[4] is row 1, column 0, which lands at the start of the second locked row.
  int k = pixels[4];
  EXPECT_EQ(Colour(k, 255 - k, k / 2), second);
  EXPECT_EQ(0xEE, level[48]);
}

}  // namespace
