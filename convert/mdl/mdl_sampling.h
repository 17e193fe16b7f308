// Sampling the first sequence every tenth of a frame into per-frame bone
// matrices for the current object's first animation.
#pragma once

#include <d3d9.h>

#include "mdl_bone_math.h"
#include "mdl_bytes.h"
#include "mdl_sample_store.h"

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

// Samples and matrices per sample of the file's first sequence, cut to the
// limits of the store.
int MdlStoredSampleCount(const MdlBytes& file);

// Makes the store hold the file's samples; allocates only when it holds
// fewer matrices than they need (std::bad_alloc when there is no memory).
void SizeMdlSampleStore(const MdlBytes& file, MdlSampleStore* store);

// Sizes the store, fills samples 0 to F - 1 from the model's bytes and
// returns F. Allocates nothing for a store sized for the file.
int SampleMdlSequence(const MdlBytes& file, MdlSampleStore* store);

bool SampleMdlAnimation();
