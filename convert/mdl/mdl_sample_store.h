// The sampled bone matrices of one model, made to its size.
#pragma once

#include <cstddef>
#include <memory>

#include <convert/kept_memory.h>
#include <d3d9.h>

// Samples lie packed, one after the other with as many matrices as the model
// poses bones, so the block writer reads them in order. At most kMaxSamples
// x kMaxBones matrices, made once per model before sampling, which itself
// allocates nothing.
struct MdlSampleStore {
  std::unique_ptr<D3DMATRIX[], KeptMemoryDeleter> matrices;
  size_t capacity = 0;           // matrices the block holds
  int samples = 0;               // of the last sampling
  size_t matricesPerSample = 0;  // of the last sampling
  // Sample k's matrices; null while the store holds no block.
  D3DMATRIX* Sample(int k) const {
    return matrices ? matrices.get() + static_cast<size_t>(k) * matricesPerSample : nullptr;
  }
};
