// One model's conversion through the converter frame's exports linked into
// the test program, for RunWithEachAllocationFailing: Convert, the block
// copied and given back to Free, and between runs what the libraries keep by
// design let go (kept memory, the layer's record of released libraries,
// which grows by one name per Free).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <convert/kept_memory.h>
#include <platform_testing.h>

#include "failing_allocation_run.h"

extern "C" bool Convert(const char* path, unsigned char** block, uint32_t* size);
extern "C" void Free(unsigned char* block);

namespace failing_allocation {

// held: what the test counts as held besides memory and descriptors.
inline Conversion FrameConversion(const std::string& modelPath, std::function<std::string()> held) {
  static unsigned char* block = nullptr;
  static uint32_t size = 0;
  Conversion c;
  c.convert = [modelPath] { return Convert(modelPath.c_str(), &block, &size); };
  c.take = [] {
    std::vector<unsigned char> bytes(block, block + size);
    Free(block);
    block = nullptr;
    return bytes;
  };
  c.settle = [] {
    ReleaseKeptMemory();
    platform::ClearModulesReleased();
  };
  c.held = std::move(held);
  return c;
}

}  // namespace failing_allocation
