/*
 * Forms the three part file names and the model folder from one model path, into a single static
 * set that each call overwrites. Call MakePartFileNames before anything reads PartFileNames.
 */
#include "md3_part_names.h"

#include <cstdio>
#include <cstring>

Md3PartFileNames& PartFileNames() {
  static Md3PartFileNames names = {};
  return names;
}

// Searches back for the last dot. For "a.b/lower" this gives 1. A path without a dot after its
// first character gives 0.
size_t PartFileBaseLength(const char* path) {
  // The first character is never taken as the dot of an extension, and the
  // search does not stop at folder separators.
  size_t length = std::strlen(path);
  for (size_t p = length; p-- > 1;) {
    if (path[p] == '.') return p;
  }
  return 0;
}

namespace {
bool FormName(char (&buffer)[kMd3PathBytes], const char* path, size_t baseLength, const char* suffix) {
  int written = std::snprintf(buffer, sizeof buffer, "%.*s%s", static_cast<int>(baseLength), path, suffix);
  return written >= 0 && static_cast<size_t>(written) < sizeof buffer;
}
}  // namespace

bool MakePartFileNames(const char* path) {
  Md3PartFileNames& names = PartFileNames();
  names = {};
  if (path == nullptr) return false;
  size_t baseLength = PartFileBaseLength(path);
  // A base longer than the buffers cannot be copied whole, so it is refused before formatting.
  if (baseLength >= kMd3PathBytes) {
    return false;
  }
  if (!FormName(names.lower, path, baseLength, "/lower.md3") ||
      !FormName(names.upper, path, baseLength, "/upper.md3") ||
      !FormName(names.head, path, baseLength, "/head.md3") ||
      !FormName(names.modelFolder, path, baseLength, "/")) {
    // A later name may fail after earlier ones were written, so all four are cleared together.
    names = {};
    return false;
  }
  return true;
}
