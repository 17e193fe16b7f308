/*
 * Converts between a row-major 3 x 3 rotation and a quaternion for the tag matrices.
 * MatrixToQuaternion picks its branch from the trace and the largest diagonal term, so the square
 * root it divides by stays away from zero.
 */
#include "md3_rotation.h"

#include <cmath>

D3DXQUATERNION MatrixToQuaternion(const float matrix[9]) {
  const double m00 = matrix[0], m01 = matrix[1], m02 = matrix[2];
  const double m10 = matrix[3], m11 = matrix[4], m12 = matrix[5];
  const double m20 = matrix[6], m21 = matrix[7], m22 = matrix[8];
  double x, y, z, w;
  // The added 1.0 makes this four times w squared for a unit rotation; the identity gives 4, s =
  // 0.25, w = 1 and x = y = z = 0.
  const double trace = m00 + m11 + m22 + 1.0;
  if (trace > 0.0) {
    const double s = 0.5 / std::sqrt(trace);
    w = 0.25 / s;
    x = (m21 - m12) * s;
    y = (m02 - m20) * s;
    z = (m10 - m01) * s;
  } else if (m00 > m11 && m00 > m22) {
    const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
    x = 0.25 * s;
    y = (m01 + m10) / s;
    z = (m02 + m20) / s;
    w = (m21 - m12) / s;
  } else if (m11 > m22) {
    const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
    x = (m01 + m10) / s;
    y = 0.25 * s;
    z = (m12 + m21) / s;
    w = (m02 - m20) / s;
  } else {
    const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
    x = (m02 + m20) / s;
    y = (m12 + m21) / s;
    z = 0.25 * s;
    w = (m10 - m01) / s;
  }
  return D3DXQUATERNION{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                        static_cast<float>(w)};
}

D3DMATRIX QuaternionToMatrix(float x, float y, float z, float w) {
  D3DMATRIX m = {};
  m.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
  m.m[0][1] = 2.0f * (x * y - w * z);
  m.m[0][2] = 2.0f * (x * z + w * y);
  m.m[1][0] = 2.0f * (x * y + w * z);
  m.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
  m.m[1][2] = 2.0f * (y * z - w * x);
  m.m[2][0] = 2.0f * (x * z - w * y);
  m.m[2][1] = 2.0f * (y * z + w * x);
  m.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
  // The translation row stays zero for TagMatrix to fill.
  m.m[3][3] = 1.0f;
  return m;
}
