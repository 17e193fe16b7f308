// Matrix and quaternion functions in the row-vector convention: a point is a
// row vector multiplied from the left; the translation is the fourth row.
#include <cmath>

#include <d3dx9.h>

#include <orvek_math/single_sine.h>

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX();
  out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX product;  // out may alias a or b
  // A row's four sums are built side by side, each from 0 in the order of
  // k, so that the compiler can add the columns together.
  for (int r = 0; r < 4; ++r) {
    float sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      const float factor = a->m[r][k];
      for (int c = 0; c < 4; ++c) sum[c] += factor * b->m[k][c];
    }
    for (int c = 0; c < 4; ++c) product.m[r][c] = sum[c];
  }
  *out = product;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  D3DXMatrixIdentity(out);
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

// Positive angles turn y toward z (X), z toward x (Y), x toward y (Z).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  float c = orvek_math::CosF(angle), s = orvek_math::SinF(angle);
  D3DXMatrixIdentity(out);
  out->_22 = c;
  out->_23 = s;
  out->_32 = -s;
  out->_33 = c;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  float c = orvek_math::CosF(angle), s = orvek_math::SinF(angle);
  D3DXMatrixIdentity(out);
  out->_11 = c;
  out->_13 = -s;
  out->_31 = s;
  out->_33 = c;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  float c = orvek_math::CosF(angle), s = orvek_math::SinF(angle);
  D3DXMatrixIdentity(out);
  out->_11 = c;
  out->_12 = s;
  out->_21 = -s;
  out->_22 = c;
  return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle) {
  float length = std::sqrt(axis->x * axis->x + axis->y * axis->y + axis->z * axis->z);
  float s = orvek_math::SinF(angle / 2);
  float scale = length > 0 ? s / length : 0;
  *out = D3DXQUATERNION{axis->x * scale, axis->y * scale, axis->z * scale, orvek_math::CosF(angle / 2)};
  return out;
}

// The rotation of a followed by that of b: the Hamilton product b a.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  D3DXQUATERNION q;
  q.x = b->w * a->x + b->x * a->w + b->y * a->z - b->z * a->y;
  q.y = b->w * a->y - b->x * a->z + b->y * a->w + b->z * a->x;
  q.z = b->w * a->z + b->x * a->y - b->y * a->x + b->z * a->w;
  q.w = b->w * a->w - b->x * a->x - b->y * a->y - b->z * a->z;
  *out = q;
  return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
  float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
  float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
  float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
  if (w != 0) {
    x /= w;
    y /= w;
    z /= w;
  }
  *out = D3DXVECTOR3(x, y, z);
  return out;
}
