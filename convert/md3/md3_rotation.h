// The two rotation conversions the tags need.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

// A 3 x 3 matrix stored row after row (m00, m01, m02, m10, ... m22) as a
// quaternion x, y, z, w. Worked in double precision, stored as floats.
D3DXQUATERNION MatrixToQuaternion(const float matrix[9]);

// The rotation matrix of a quaternion, not normalised first, as a frame
// matrix of the object model (row-major, row vectors, no translation).
D3DMATRIX QuaternionToMatrix(float x, float y, float z, float w);
