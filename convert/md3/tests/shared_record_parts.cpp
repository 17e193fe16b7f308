/*
 * Builds the bytes of a one-frame MD3 part. Every surface but the last declares shaderCount
 * shaders at an offset that lands on the last surface's own shader table, so one table is read
 * once per surface.
 */
#include "shared_record_parts.h"

#include "md3_writer.h"

std::vector<unsigned char> SurfacesOnOneShaderTable(int surfaceCount, int shaderCount) {
  constexpr int kHeaderBytes = 108;
  std::vector<Md3FixtureSurface> surfaces;
  for (int s = 0; s < surfaceCount; ++s) {
    Md3FixtureSurface surface = MakeFixtureSurface("h_x", 0, 0, "");
    surface.frameCount = 1;
    if (s + 1 < surfaceCount) {
      // The last surface's shader records follow its header.
      surface.shaderCount = shaderCount;
      // Offsets count from surface s's own header, and each surface before the last takes only its
      // 108-byte header. With 3 surfaces, surface 0 gets 2 x 108 + 108 = 324, the first byte after
      // the last surface's header.
      surface.shadersOffset = (surfaceCount - 1 - s) * kHeaderBytes + kHeaderBytes;
    } else {
      surface.shaders.assign(static_cast<size_t>(shaderCount), "models/players/x/skin.tga");
    }
    surfaces.push_back(surface);
  }
  return WriteMd3(MakeFixtureModel(1, 0, surfaces));
}
