// Surface frames of one part: one frame per surface with its mesh, and one
// mesh per MD3 frame as its vertex frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <convert/kvx_records.h>

#include "md3_format.h"

// Where the part's frames go and what naming them needs. fallbackShaderName
// is the most recent non-empty first-shader base name; a surface with one of
// its own replaces it.
struct Md3PartFrameState {
  std::vector<KvxFrame*>& frames;
  const char* modelFolder;
  char* fallbackShaderName;
  size_t fallbackShaderBytes;
};

// Appends one surface frame per surface of the part to state.frames (listed
// at once, so that the caller's release finds each whatever fails). False
// when a surface mesh cannot be built or its texture name does not fit.
bool BuildPartFrames(const Md3Part& part, const Md3PartFrameState& state);
// The tag that places frame j of a part: the first tag of that frame, or null.
const Md3Tag* PartTagForFrame(const Md3Part& part, uint32_t frame);
