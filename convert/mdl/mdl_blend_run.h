// The rotations of a run of samples between the same two frames along one
// blend, several samples at a time.
#pragma once

#include "mdl_bone_math.h"

// out[j] = BlendAt(blend, t[j]) for j < count, bit for bit, two samples at
// a time (BlendPairAt).
void BlendRun(const MdlBlend& blend, const float* t, int count, MdlQuaternion* out);
