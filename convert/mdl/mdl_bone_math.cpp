/*
 * Blends two quaternions at fraction t by preparing the blend once and then sampling it at t.
 */
#include "mdl_bone_math.h"

MdlQuaternion BlendQuaternions(MdlQuaternion p, MdlQuaternion q, float t) { return BlendAt(PrepareBlend(p, q), t); }
