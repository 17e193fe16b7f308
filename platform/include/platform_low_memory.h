// Memory whose addresses fit the runtime's 32-bit words (below 4 GiB).
#pragma once
#include <cstddef>

namespace platform {

// Zeroed memory below 4 GiB, 16-byte aligned; null when none is left.
void* LowAllocate(size_t bytes);
void LowFree(void* p);

// A piece of executable low memory that jumps to target, so that a function
// of the runtime can stand in a 32-bit word.
void* MakeLowThunk(void* target);

}  // namespace platform
