#include "mdl_bone_math.h"

#include <cmath>

MdlQuaternion EulerToQuaternion(const float angles[3]) {
  float half[3] = {angles[0] * 0.5f, angles[1] * 0.5f, angles[2] * 0.5f};
  float sx = std::sin(half[0]), cx = std::cos(half[0]);
  float sy = std::sin(half[1]), cy = std::cos(half[1]);
  float sz = std::sin(half[2]), cz = std::cos(half[2]);
  MdlQuaternion q;
  q.x = sx * cy * cz - cx * sy * sz;
  q.y = cx * sy * cz + sx * cy * sz;
  q.z = cx * cy * sz - sx * sy * cz;
  q.w = cx * cy * cz + sx * sy * sz;
  return q;
}

bool AnglesNearlyEqual(const float a[3], const float b[3]) {
  for (int j = 0; j < 3; ++j) {
    if (std::fabs(a[j] - b[j]) > 0.001f) return false;
  }
  return true;
}

MdlBlend PrepareBlend(MdlQuaternion p, MdlQuaternion q) {
  MdlBlend blend;
  float* pv = blend.p;
  float* qv = blend.q;
  pv[0] = p.x, pv[1] = p.y, pv[2] = p.z, pv[3] = p.w;
  qv[0] = q.x, qv[1] = q.y, qv[2] = q.z, qv[3] = q.w;
  float apart = 0, together = 0;
  for (int i = 0; i < 4; ++i) {
    apart += (pv[i] - qv[i]) * (pv[i] - qv[i]);
    together += (pv[i] + qv[i]) * (pv[i] + qv[i]);
  }
  // Take the shorter arc: q and -q are the same rotation.
  if (apart > together) {
    for (int i = 0; i < 4; ++i) qv[i] = -qv[i];
  }
  float c = pv[0] * qv[0] + pv[1] * qv[1] + pv[2] * qv[2] + pv[3] * qv[3];
  if (1.0 + c > 1e-8) {
    if (1.0 - c > 1e-8) {
      blend.kind = 0;
      blend.omega = std::acos(static_cast<double>(c));
      blend.sinOmega = MdlSine(blend.omega);
    } else {
      blend.kind = 1;
    }
  } else {
    blend.kind = 2;
  }
  return blend;
}

MdlQuaternion BlendQuaternions(MdlQuaternion p, MdlQuaternion q, float t) { return BlendAt(PrepareBlend(p, q), t); }

