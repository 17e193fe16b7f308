/*
 * Tests the two rotation conversions. MatrixToQuaternion takes nine floats in row order, one row
 * per axis of the rotated frame, and returns a D3DXQUATERNION. QuaternionToMatrix builds a
 * D3DMATRIX from x, y, z and w. The fixed cases cover the identity, a quarter turn and half turns
 * differing in their largest diagonal entry. A sweep of axes and angles checks that the two
 * conversions undo each other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "md3_rotation.h"

namespace {

struct Quaternion {
  float x, y, z, w;
};

void ExpectQuaternion(const D3DXQUATERNION& q, Quaternion expected, float tolerance) {
  EXPECT_NEAR(q.x, expected.x, tolerance);
  EXPECT_NEAR(q.y, expected.y, tolerance);
  EXPECT_NEAR(q.z, expected.z, tolerance);
  EXPECT_NEAR(q.w, expected.w, tolerance);
}

TEST(Md3Rotation, MatrixToQuaternionTakesEachBranch) {
  // r = sqrt(0.5) is the sine and cosine of half a quarter turn.
  const float r = static_cast<float>(std::sqrt(0.5));
  struct Case {
    const char* what;
    float m[9];
    Quaternion q;
  } cases[] = {
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 1}},
      {"quarter turn about the third axis", {0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, r, r}},
      {"half turn about the first axis", {1, 0, 0, 0, -1, 0, 0, 0, -1}, {1, 0, 0, 0}},
      {"half turn about the second axis", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 1, 0, 0}},
      {"half turn about the third axis", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 1, 0}},
      // m00 == m11 > m22: the strict comparison hands the tie to the second-axis case.
      {"half turn about (1, 1, 0)", {0, 1, 0, 1, 0, 0, 0, 0, -1}, {r, r, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectQuaternion(MatrixToQuaternion(c.m), c.q, 1e-7f);
  }
  // The identity is also checked exactly, not only within 1e-7.
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  D3DXQUATERNION q = MatrixToQuaternion(identity);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_EQ(q.z, 0.0f);
  EXPECT_EQ(q.w, 1.0f);
}

TEST(Md3Rotation, QuaternionToMatrixOfTheUnitQuaternionIsTheIdentity) {
  D3DMATRIX m = QuaternionToMatrix(0, 0, 0, 1);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
  }
}

// (1, 0, 0, 1) has length sqrt(2), so the matrix is no rotation; its entries show the formula is
// applied without scaling.
TEST(Md3Rotation, QuaternionToMatrixDoesNotNormalise) {
  D3DMATRIX m = QuaternionToMatrix(1, 0, 0, 1);
  // 1 - 2(y^2 + z^2), 1 - 2(x^2 + z^2), 1 - 2(x^2 + y^2) with x = 1.
  EXPECT_EQ(m.m[0][0], 1.0f);
  EXPECT_EQ(m.m[1][1], -1.0f);
  EXPECT_EQ(m.m[2][2], -1.0f);
  EXPECT_EQ(m.m[1][2], -2.0f);  // 2(yz - wx)
  EXPECT_EQ(m.m[2][1], 2.0f);   // 2(yz + wx)
  // The fourth row and column stay those of the identity.
  EXPECT_EQ(m.m[3][3], 1.0f);
  EXPECT_EQ(m.m[3][0], 0.0f);
  EXPECT_EQ(m.m[0][3], 0.0f);
}

TEST(Md3Rotation, TheTwoConversionsAreInverseForRotations) {
  // Axis-angle rotations spread over all four branches of MatrixToQuaternion.
  const double axes[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}, {-2, 0.5, 1}, {1, 1, 0}};
  // The angles include zero, a quarter turn, a half turn and a negative angle, so the diagonal sum
  // runs from 3 down to about -1.
  const double angles[] = {0.0, 0.3, 1.5707963, 2.5, 3.14159265, -2.9};
  for (const auto& a : axes) {
    for (double angle : angles) {
      const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
      const double x = a[0] / length, y = a[1] / length, z = a[2] / length;
      const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
      // Row r is the r-th axis of the rotated frame (row-vector convention).
      const double rows[9] = {t * x * x + c,     t * x * y + s * z, t * x * z - s * y,
                              t * x * y - s * z, t * y * y + c,     t * y * z + s * x,
                              t * x * z + s * y, t * y * z - s * x, t * z * z + c};
      float m[9];
      // The matrix is built in double and cast to float, so the round trip is held to 2e-6 rather
      // than checked exactly.
      for (int i = 0; i < 9; ++i) m[i] = static_cast<float>(rows[i]);
      D3DXQUATERNION q = MatrixToQuaternion(m);
      EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-5);
      D3DMATRIX back = QuaternionToMatrix(q.x, q.y, q.z, q.w);
      for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
          EXPECT_NEAR(back.m[r][col], m[r * 3 + col], 2e-6) << "angle " << angle << " at " << r << "," << col;
        }
      }
    }
  }
}

}  // namespace
