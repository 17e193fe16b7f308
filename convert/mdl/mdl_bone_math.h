// Quaternion and 3 x 4 transform arithmetic of the bone poses, in single
// precision as the model's values are stored.
#pragma once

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
MdlQuaternion BlendAt(const MdlBlend& blend, float t);
MdlRotation3 QuaternionToBoneMatrix(const MdlQuaternion& q);
MdlBoneTransform MultiplyBoneTransforms(const MdlBoneTransform& a, const MdlBoneTransform& b);
