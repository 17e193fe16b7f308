// The Windows build's form: Windows commits the pages as they are written.
#pragma once
#include <cstddef>

namespace platform {

inline void PreparePagesForWriting(void*, size_t) {}

}  // namespace platform
