// The share of a conversion spent in the layer that stands for Windows and
// Direct3D (libOrvekPlatform: the D3DX stand-in, the file, module and memory
// calls): a timer samples the thread's stack while a case runs, and a sample
// counts as the layer's when any of its frames lies in the layer's code
// (the C library and system calls the layer makes included).
#pragma once

#include <cstdint>

namespace layer {

struct Share {
  uint64_t samples = 0;
  uint64_t inLayer = 0;
  double Fraction() const { return samples ? static_cast<double>(inLayer) / static_cast<double>(samples) : 0; }
};

// False when the layer's code is not found in the process or no timer can
// be made.
bool StartSampling();
Share StopSampling();

}  // namespace layer
