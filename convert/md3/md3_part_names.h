// The part file names of one player model, formed from the path the runtime
// names the model by: the path without its extension is the model folder.
#pragma once

#include <cstddef>

inline constexpr size_t kMd3PathBytes = 256;

struct Md3PartFileNames {
  char lower[kMd3PathBytes];
  char upper[kMd3PathBytes];
  char head[kMd3PathBytes];
  char modelFolder[kMd3PathBytes];  // ends in "/"; texture names start with it
};

// The library's one set, overwritten by every MakePartFileNames.
Md3PartFileNames& PartFileNames();

// Forms the four names. False for a null path or one whose base is too long
// for the name buffers; the four names are then empty.
bool MakePartFileNames(const char* path);

// The length of the base (the path before its extension), as the names use it.
size_t PartFileBaseLength(const char* path);
