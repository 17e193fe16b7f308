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
MdlRotation3 QuaternionToBoneMatrix(const MdlQuaternion& q);
MdlBoneTransform MultiplyBoneTransforms(const MdlBoneTransform& a, const MdlBoneTransform& b);
