// The runtime's own libraries, held loaded while the runtime runs: a
// plug-in's LoadLibraryA of one of them is then another reference to the
// loaded module, and its FreeLibrary drops only that reference.
#pragma once

#include <string>
#include <vector>

namespace runtime {

// The core, setup, light, matrix and camera libraries, by file name.
const std::vector<std::string>& HeldLibraryNames();

// Loads every library not held yet; false (with the name in *error) when one
// is missing, the others staying held.
bool HoldRuntimeLibraries(std::string* error = nullptr);
// Drops the stand-in's own reference to each.
void ReleaseRuntimeLibraries();

}  // namespace runtime
