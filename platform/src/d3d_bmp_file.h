// Writing 32-bit texels as a BMP file that keeps their alpha channel.
#pragma once

#include <cstdint>

namespace platform::d3d {

// Writes width x height texels (4 bytes each, B G R A, rows top to bottom
// with `pitch` bytes between row starts) to a new file at nativePath; null
// texels write rows of zeros. False when the file cannot be written whole.
bool WriteBmpFile(const char* nativePath, const unsigned char* texels, uint32_t width, uint32_t height,
                  uint32_t pitch);

}  // namespace platform::d3d
