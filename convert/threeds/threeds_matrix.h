// 4 x 4 matrix operations of the 3DS reader: row-major, row vectors, the
// translation in the fourth row.
#pragma once

#include <d3dx9.h>

// The Windows error code for an invalid argument.
inline constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);

// out = a x b; out may be a or b.
void MultiplyMatrix4(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// Inverse of an affine matrix (fourth column 0, 0, 0, 1 within 0.001); else
// kInvalidArgument and out unchanged.
HRESULT InverseAffineMatrix(D3DXMATRIX* out, const D3DXMATRIX* m);
// The determinant of the upper 3 x 3: below 0 for a transform that mirrors.
float Determinant3(const D3DXMATRIX& m);
// (v, 1) x m divided by w; kInvalidArgument and out unchanged when w is
// almost 0.
HRESULT TransformPoint(D3DVECTOR* out, const D3DVECTOR* v, const D3DXMATRIX* m);
