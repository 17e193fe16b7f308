/*
 * Frees what the part reader allocated, surface by surface and then the part, nulling each pointer
 * and zeroing each count, so a second call on the same part frees nothing again.
 */
#include "md3_part_release.h"

#include <cstring>

void FreeHeldArray(float*& slot) {
  delete[] slot;
  slot = nullptr;
}

void DestroyMd3Surface(Md3Surface& surface) {
  if (surface.framePositions != nullptr) {
    // The per-frame position arrays go before the array of slots holding them; framePositionCount
    // bounds the walk, so it must equal the number of slots.
    for (uint32_t f = 0; f < surface.framePositionCount; ++f) FreeHeldArray(surface.framePositions[f]);
    delete[] surface.framePositions;
    surface.framePositions = nullptr;
  }
  surface.framePositionCount = 0;
  delete[] surface.triangles;
  surface.triangles = nullptr;
  FreeHeldArray(surface.textureCoordinates);
  delete[] surface.shaderNames;
  surface.shaderNames = nullptr;
}

void EmptyMd3Part(Md3Part& part) {
  delete[] part.tags;
  part.tags = nullptr;
  if (part.surfaces != nullptr) {
    for (uint32_t s = 0; s < part.surfaceCount; ++s) DestroyMd3Surface(part.surfaces[s]);
    delete[] part.surfaces;
    part.surfaces = nullptr;
  }
  part.surfaceCount = 0;
  // The header is zeroed too.
  std::memset(part.header, 0, sizeof part.header);
}
