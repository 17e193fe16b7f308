// The rotations of a run of samples between the same two frames along one
// blend, several samples at a time.
#pragma once

#include "mdl_bone_math.h"

// out[j] = BlendAt(blend, t[j]) for j < count, bit for bit. Where the
// processor has 256-bit vectors four samples are blended at once, else two.
void BlendRun(const MdlBlend& blend, const float* t, int count, MdlQuaternion* out);

// How many samples BlendRun blends at once on this processor: 4 or 2 (1
// where the build has no vector pairs).
int MdlBlendRunWidth();
