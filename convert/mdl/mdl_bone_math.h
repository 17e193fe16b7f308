// Quaternion and 3 x 4 transform arithmetic of the bone poses, in single
// precision as the model's values are stored.
#pragma once

#include <cmath>
#include <numbers>

#include "mdl_sine.h"

struct MdlQuaternion {
  float x = 0, y = 0, z = 0, w = 1;
};

// Rows 0 to 2: three rotation values, then the row's translation value.
struct MdlBoneTransform {
  float m[3][4] = {};
};

struct MdlRotation3 {
  float m[3][3] = {};
};

MdlQuaternion EulerToQuaternion(const float angles[3]);
bool AnglesNearlyEqual(const float a[3], const float b[3]);
MdlQuaternion BlendQuaternions(MdlQuaternion p, MdlQuaternion q, float t);

// A blend of two quaternions split into what depends on them alone and what
// depends on the blend fraction: samples between the same two frames share
// the first. BlendQuaternions(p, q, t) is BlendAt(PrepareBlend(p, q), t).
struct MdlBlend {
  float p[4] = {};
  float q[4] = {};  // the end on p's side of the shorter arc
  int kind = 0;     // 0: along the arc, 1: nearly equal ends, 2: opposite ends
  double omega = 0;
  double sinOmega = 1;
};
MdlBlend PrepareBlend(MdlQuaternion p, MdlQuaternion q);

// Inline: the sampling calls them once per bone and sample.
inline MdlQuaternion BlendAt(const MdlBlend& blend, float t) {
  const float* pv = blend.p;
  const float* qv = blend.q;
  float result[4];
  if (blend.kind != 2) {
    double wp, wq;
    if (blend.kind == 0) {
      wp = MdlSine((1.0 - t) * blend.omega) / blend.sinOmega;
      wq = MdlSine(t * blend.omega) / blend.sinOmega;
    } else {
      wp = 1.0 - t;
      wq = t;
    }
    for (int i = 0; i < 4; ++i) {
      result[i] = static_cast<float>(wp * pv[i] + wq * qv[i]);
    }
  } else {
    // Opposite rotations: blend towards a quaternion perpendicular to p.
    const float perpendicular[4] = {-pv[1], pv[0], -pv[3], pv[2]};
    double wp = MdlSine((1.0 - t) * (std::numbers::pi / 2));
    double wq = MdlSine(t * (std::numbers::pi / 2));
    for (int i = 0; i < 3; ++i) {
      result[i] = static_cast<float>(wp * pv[i] + wq * perpendicular[i]);
    }
    result[3] = perpendicular[3];
  }
  return MdlQuaternion{result[0], result[1], result[2], result[3]};
}

inline MdlRotation3 QuaternionToBoneMatrix(const MdlQuaternion& q) {
  MdlRotation3 r;
  r.m[0][0] = 1.0f - 2.0f * q.y * q.y - 2.0f * q.z * q.z;
  r.m[0][1] = 2.0f * q.x * q.y - 2.0f * q.w * q.z;
  r.m[0][2] = 2.0f * q.x * q.z + 2.0f * q.w * q.y;
  r.m[1][0] = 2.0f * q.x * q.y + 2.0f * q.w * q.z;
  r.m[1][1] = 1.0f - 2.0f * q.x * q.x - 2.0f * q.z * q.z;
  r.m[1][2] = 2.0f * q.y * q.z - 2.0f * q.w * q.x;
  r.m[2][0] = 2.0f * q.x * q.z - 2.0f * q.w * q.y;
  r.m[2][1] = 2.0f * q.y * q.z + 2.0f * q.w * q.x;
  r.m[2][2] = 1.0f - 2.0f * q.x * q.x - 2.0f * q.y * q.y;
  return r;
}

inline MdlBoneTransform MultiplyBoneTransforms(const MdlBoneTransform& a, const MdlBoneTransform& b) {
  MdlBoneTransform c;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      c.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    }
    c.m[i][3] += a.m[i][3];
  }
  return c;
}
