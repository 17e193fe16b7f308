/*
 * Blends the samples in pairs through BlendPairAt; an odd last one, such as sample 4 of 5, goes
 * through BlendAt.
 */
#include "mdl_blend_run.h"

void BlendRun(const MdlBlend& blend, const float* t, int count, MdlQuaternion* out) {
  int j = 0;
  for (; j + 1 < count; j += 2) BlendPairAt(blend, t[j], t[j + 1], &out[j], &out[j + 1]);
  for (; j < count; ++j) out[j] = BlendAt(blend, t[j]);
}
