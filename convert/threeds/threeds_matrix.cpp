/*
 * Row-major 4 x 4 helpers with row vectors: a point is (x, y, z, 1) times the matrix, and the
 * translation sits in row 3. MultiplyMatrix4 and InverseAffineMatrix build the result in a local
 * matrix before copying it out, and InverseAffineMatrix and TransformPoint return kInvalidArgument
 * without writing out.
 */
#include "threeds_matrix.h"

#include <cmath>

void MultiplyMatrix4(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  // Built apart from out, so that out may be a or b.
  D3DXMATRIX product;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a->m[i][k] * b->m[k][j];
      product.m[i][j] = sum;
    }
  }
  *out = product;
}

HRESULT InverseAffineMatrix(D3DXMATRIX* out, const D3DXMATRIX* m) {
  constexpr float kTolerance = 0.001f;
  if (std::fabs(m->m[3][3] - 1.0f) > kTolerance || std::fabs(m->m[0][3]) > kTolerance ||
      std::fabs(m->m[1][3]) > kTolerance || std::fabs(m->m[2][3]) > kTolerance) {
    return kInvalidArgument;
  }
  const float (&a)[4][4] = m->m;
  float cofactor[3][3] = {
      {a[1][1] * a[2][2] - a[1][2] * a[2][1], a[1][2] * a[2][0] - a[1][0] * a[2][2],
       a[1][0] * a[2][1] - a[1][1] * a[2][0]},
      {a[0][2] * a[2][1] - a[0][1] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0],
       a[0][1] * a[2][0] - a[0][0] * a[2][1]},
      {a[0][1] * a[1][2] - a[0][2] * a[1][1], a[0][2] * a[1][0] - a[0][0] * a[1][2],
       a[0][0] * a[1][1] - a[0][1] * a[1][0]},
  };
  // Expansion along row 0, where each cofactor[0][j] is the signed minor of a[0][j].
  float determinant = a[0][0] * cofactor[0][0] + a[0][1] * cofactor[0][1] + a[0][2] * cofactor[0][2];
  D3DXMATRIX inverse;
  // The inverse is the transposed cofactor matrix over the determinant.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) inverse.m[i][j] = cofactor[j][i] / determinant;
    inverse.m[i][3] = 0;
  }
  for (int j = 0; j < 3; ++j) {
    // The translation row is minus the old translation times the inverse 3 x 3; a pure shift by
    // (5, 0, 0) with an identity upper part gives (-5, 0, 0).
    inverse.m[3][j] = -(a[3][0] * inverse.m[0][j] + a[3][1] * inverse.m[1][j] + a[3][2] * inverse.m[2][j]);
  }
  inverse.m[3][3] = 1;
  *out = inverse;
  return 0;
}

float Determinant3(const D3DXMATRIX& m) {
  const float (&a)[4][4] = m.m;
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

HRESULT TransformPoint(D3DVECTOR* out, const D3DVECTOR* v, const D3DXMATRIX* m) {
  const float (&a)[4][4] = m->m;
  float x = v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0] + a[3][0];
  float y = v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1] + a[3][1];
  float z = v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2] + a[3][2];
  float w = v->x * a[0][3] + v->y * a[1][3] + v->z * a[2][3] + a[3][3];
  // For an affine matrix w is exactly a[3][3], which is 1, so the divide only changes the point
  // otherwise.
  if (std::fabs(w) < 0.00001f) return kInvalidArgument;
  *out = D3DVECTOR{x / w, y / w, z / w};
  return 0;
}
