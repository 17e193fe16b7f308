// The general importer the converters are measured against: assimp's
// aiImportFile with no post-processing, where the build found assimp.
#pragma once

#include <cstdint>
#include <string>

namespace peer {

bool Available();
// Imports and releases the file once; false when assimp refuses it.
bool ImportOnce(const std::string& path);
// Faces of all meshes of the imported scene, or -1 when it is refused.
int64_t FaceCount(const std::string& path);

}  // namespace peer
