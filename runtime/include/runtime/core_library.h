// What the stand-in's core library ("OrvekCore.dll") was asked to do.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace runtime {

// Every block address UnDimDD was asked to release, in call order.
std::vector<uint32_t>& UnDimRequests();

// How the stand-in releases an array block of its own; set by the array
// builder. UnDimDD records first, then calls it.
void SetArrayReleaser(std::function<void(uint32_t block)> releaser);
void ReleaseArrayBlock(uint32_t block);

}  // namespace runtime
