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
  // More than the file's bound on what the reader may hold also gives
  // kThreedsToXTooLarge.
  kThreedsToXTooLarge = -6,
  // The text could not be written whole into a file of its own.
  kThreedsToXCannotWrite = -7,
};

// Reads the source in two passes and writes the text to the target. Any
// result other than kThreedsToXDone leaves no text of this scene in the
// target; kThreedsToXCannotWrite may leave the target's earlier file, which
// is no text of this scene, and the caller does not read it.
int32_t Convert3dsToX(const char* sourcePath, const char* targetPath);
