// The Windows build's form of the layer's path rule: Windows takes "\" and
// "/" itself, so a path stays as it is.
#pragma once

#include <string>

namespace platform {

inline std::string NativePath(const char* path) { return path; }

}  // namespace platform
