// Reads back the BMP files the converter writes (32 bits per pixel).
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mdl_test {

struct BmpImage {
  bool read = false;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitsPerPixel = 0;
  std::vector<uint32_t> texels;  // 0xAARRGGBB, top row first

  // Texel i of row j, with rows stored one after another.
  uint32_t At(int i, int j) const { return texels[static_cast<size_t>(j) * width + i]; }
};

// The pixel-data offset, width, height and bit depth are read from fixed header offsets 10, 18, 22
// and 28.
inline BmpImage ReadBmp(const std::string& path) {
  BmpImage image;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return image;
  uint32_t pixels;
  std::memcpy(&pixels, &bytes[10], 4);
  std::memcpy(&image.width, &bytes[18], 4);
  std::memcpy(&image.height, &bytes[22], 4);
  std::memcpy(&image.bitsPerPixel, &bytes[28], 2);
  // A positive height means rows are stored bottom up, so they are flipped here. With 4 rows, row
  // 0 comes from stored row 3.
  const bool bottomUp = image.height > 0;
  const int32_t rows = bottomUp ? image.height : -image.height;
  image.height = rows;
  // The read fails unless the image has 32 bits per pixel, a positive width, and all its pixel
  // rows within the file.
  if (image.bitsPerPixel != 32 || image.width <= 0 ||
      pixels + static_cast<uint64_t>(image.width) * rows * 4 > bytes.size()) {
    return image;
  }
  image.texels.resize(static_cast<size_t>(image.width) * rows);
  for (int32_t j = 0; j < rows; ++j) {
    int32_t stored = bottomUp ? rows - 1 - j : j;
    std::memcpy(&image.texels[static_cast<size_t>(j) * image.width],
                &bytes[pixels + static_cast<size_t>(stored) * image.width * 4], static_cast<size_t>(image.width) * 4);
  }
  image.read = true;
  return image;
}

}  // namespace mdl_test
