// Sampling the first sequence every tenth of a frame into per-frame bone
// matrices for the current object's first animation.
#pragma once

#include <cstdint>

#include <d3d9.h>

#include "mdl_bone_math.h"
#include "mdl_bytes.h"
#include "mdl_format.h"

// The frame position of every sample, accumulated in single precision.
float MdlSampleTime(int sample);

// A stored bone matrix: the 3 x 4 transform in the first twelve values, row
// by row; the fourth row completes it as (0, 0, 0, 1).
// Stored in place: a matrix made on the stack and copied had its last row
// put together from three small stores and read back as one, which the
// processor cannot forward.
inline void StoreMdlBoneMatrix(const MdlBoneTransform& transform, D3DMATRIX* matrix) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) matrix->m[i][j] = transform.m[i][j];
  }
  matrix->m[3][0] = 0.0f;
  matrix->m[3][1] = 0.0f;
  matrix->m[3][2] = 0.0f;
  matrix->m[3][3] = 1.0f;
}
inline D3DMATRIX MdlBoneMatrix(const MdlBoneTransform& transform) {
  D3DMATRIX matrix;
  StoreMdlBoneMatrix(transform, &matrix);
  return matrix;
}

// Sample k's matrices (bones 0 to M - 1) in the fixed sample store; the
// current object's animation points at them.
D3DMATRIX* MdlSampledMatrices(int sample);
// rows[k] = MdlSampledMatrices(k) for samples 0 to samples - 1.
void PointAtMdlSamples(int samples, D3DMATRIX** rows);

// Fills samples 0 to F - 1 of the store from the model's bytes and returns F.
int SampleMdlSequence(const MdlBytes& file);

bool SampleMdlAnimation();
