/*
 * Reads the counts and the surface name out of the header bytes that an Md3Part or Md3Surface
 * keeps. Each count accessor reads the signed 32-bit field at its fixed offset and returns it
 * unsigned, with a negative value read as 0. The name accessor copies the surface name field up to
 * its first zero byte.
 */
#include "md3_format.h"

#include <cstring>

namespace {
// memcpy allows any alignment of the field. A stored -1 gives 0, and 7 gives 7.
uint32_t CountAt(const unsigned char* header, size_t offset) {
  int32_t value;
  std::memcpy(&value, header + offset, sizeof value);
  return value < 0 ? 0u : static_cast<uint32_t>(value);
}
}  // namespace

uint32_t Md3FrameCount(const Md3Part& part) { return CountAt(part.header, md3::kFrameCountOffset); }
uint32_t Md3TagCount(const Md3Part& part) { return CountAt(part.header, md3::kTagCountOffset); }
uint32_t Md3SurfaceCount(const Md3Part& part) { return CountAt(part.header, md3::kSurfaceCountOffset); }
uint32_t Md3SurfaceFrameCount(const Md3Surface& surface) {
  return CountAt(surface.header, md3::kSurfaceFrameCountOffset);
}
uint32_t Md3SurfaceShaderCount(const Md3Surface& surface) {
  return CountAt(surface.header, md3::kSurfaceShaderCountOffset);
}
uint32_t Md3SurfaceVertexCount(const Md3Surface& surface) {
  return CountAt(surface.header, md3::kSurfaceVertexCountOffset);
}
uint32_t Md3SurfaceTriangleCount(const Md3Surface& surface) {
  return CountAt(surface.header, md3::kSurfaceTriangleCountOffset);
}

void Md3SurfaceName(const Md3Surface& surface, char (&name)[kMd3NameBytes + 1]) {
  // Zeroing the buffer first means the name always ends in a zero byte, even when all 64 field
  // bytes are non-zero.
  std::memset(name, 0, sizeof name);
  const unsigned char* field = surface.header + md3::kSurfaceNameOffset;
  for (size_t i = 0; i < kMd3NameBytes && field[i] != 0; ++i) name[i] = static_cast<char>(field[i]);
}
