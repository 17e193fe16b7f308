// Quaternion and 3 x 4 transform arithmetic of the bone poses, in single
// precision as the model's values are stored.
#pragma once

#include <cmath>
#include <numbers>

#include <orvek_math/trigonometry.h>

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

// A spherical blend of two quaternions along the shorter arc, split into
// what depends on them alone (PrepareBlend) and what depends on the blend
// fraction (BlendAt): samples between the same two frames share the first.
struct MdlBlend {
  float p[4] = {};
  float q[4] = {};  // the end on p's side of the shorter arc
  int kind = 0;     // 0: along the arc, 1: nearly equal ends, 2: opposite ends
  double omega = 0;
  double sinOmega = 1;
};

// Inline, as is the blend below: a quaternion passed or returned by value
// travels in two halves, stored apart and read back whole, which the
// processor cannot forward.
inline MdlQuaternion EulerToQuaternion(const float angles[3]) {
  float half[3] = {angles[0] * 0.5f, angles[1] * 0.5f, angles[2] * 0.5f};
  float sx = orvek_math::SinF(half[0]), cx = orvek_math::CosF(half[0]);
  float sy = orvek_math::SinF(half[1]), cy = orvek_math::CosF(half[1]);
  float sz = orvek_math::SinF(half[2]), cz = orvek_math::CosF(half[2]);
  MdlQuaternion q;
  q.x = sx * cy * cz - cx * sy * sz;
  q.y = cx * sy * cz + sx * cy * sz;
  q.z = cx * cy * sz - sx * sy * cz;
  q.w = cx * cy * cz + sx * sy * sz;
  return q;
}

inline bool AnglesNearlyEqual(const float a[3], const float b[3]) {
  for (int j = 0; j < 3; ++j) {
    if (std::fabs(a[j] - b[j]) > 0.001f) return false;
  }
  return true;
}

inline MdlBlend PrepareBlend(const MdlQuaternion& p, const MdlQuaternion& q) {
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
      blend.omega = orvek_math::Acos(static_cast<double>(c));
      blend.sinOmega = MdlSine(blend.omega);
    } else {
      blend.kind = 1;
    }
  } else {
    blend.kind = 2;
  }
  return blend;
}

// Inline: the sampling calls them once per bone and sample.
inline MdlQuaternion BlendAt(const MdlBlend& blend, float t) {
  const float* pv = blend.p;
  const float* qv = blend.q;
  float result[4];
  if (blend.kind != 2) {
    double wp, wq;
    if (blend.kind == 0) {
      MdlSinesOver((1.0 - t) * blend.omega, t * blend.omega, blend.sinOmega, &wp, &wq);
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

// BlendAt at two fractions, bit for bit. Along an arc of less than a quarter
// turn (blends between neighbouring frames) the two samples' four sines and
// weights are made two by two; else one after the other.
inline void BlendPairAt(const MdlBlend& blend, float t0, float t1, MdlQuaternion* out0, MdlQuaternion* out1) {
#if defined(__SSE2__)
  using mdl_sine::Pair;
  if (blend.kind == 0) {
    const Pair t = {t0, t1};
    const Pair x0 = (1.0 - t) * blend.omega;
    const Pair x1 = t * blend.omega;
    constexpr double kQuarter = mdl_sine::kQuarterPi;
    if (x0[0] >= 0 && x0[1] >= 0 && x1[0] >= 0 && x1[1] >= 0 && x0[0] < kQuarter && x0[1] < kQuarter &&
        x1[0] < kQuarter && x1[1] < kQuarter) {
      const Pair zero = {0.0, 0.0};
      const Pair wp = mdl_sine::SineNearZero(x0, zero) / blend.sinOmega;
      const Pair wq = mdl_sine::SineNearZero(x1, zero) / blend.sinOmega;
      float r0[4], r1[4];
      for (int i = 0; i < 4; ++i) {
        const Pair r = wp * static_cast<double>(blend.p[i]) + wq * static_cast<double>(blend.q[i]);
        r0[i] = static_cast<float>(r[0]);
        r1[i] = static_cast<float>(r[1]);
      }
      *out0 = MdlQuaternion{r0[0], r0[1], r0[2], r0[3]};
      *out1 = MdlQuaternion{r1[0], r1[1], r1[2], r1[3]};
      return;
    }
  }
#endif
  *out0 = BlendAt(blend, t0);
  *out1 = BlendAt(blend, t1);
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
