// One 3DS scene rewritten as DirectX .x text in a file.
#pragma once

#include <cstdint>

enum ThreedsToXResult : int32_t {
  kThreedsToXDone = 0,
  kThreedsToXCannotOpen = -4,
  // Not a 3DS scene: the file does not start with the main chunk.
  kThreedsToXNotAScene = -5,
  // More keyframer nodes or objects than the reader's tables hold, or more
  // text than the buffer holds: no faithful text can be written.
  kThreedsToXTooLarge = -6,
};

// Reads the source in two passes and writes the text to the target. Any
// result other than kThreedsToXDone leaves the target as it was.
int32_t Convert3dsToX(const char* sourcePath, const char* targetPath);
