/*
 * Wraps assimp's C import API for the benchmark: with ORVEK_HAVE_ASSIMP defined, each call imports
 * the file with no post-processing flags and releases the scene before returning; without it the
 * stubs report no peer, refuse every file and give -1 faces.
 */
#include "assimp_peer.h"

#ifdef ORVEK_HAVE_ASSIMP

#include <assimp/cimport.h>
#include <assimp/scene.h>

namespace peer {

bool Available() { return true; }

bool ImportOnce(const std::string& path) {
  const aiScene* scene = aiImportFile(path.c_str(), 0);
  if (!scene) return false;
  aiReleaseImport(scene);
  return true;
}

int64_t FaceCount(const std::string& path) {
  const aiScene* scene = aiImportFile(path.c_str(), 0);
  if (!scene) return -1;
  int64_t faces = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
  aiReleaseImport(scene);
  return faces;
}

}  // namespace peer

#else

namespace peer {
bool Available() { return false; }
bool ImportOnce(const std::string&) { return false; }
int64_t FaceCount(const std::string&) { return -1; }
}  // namespace peer

#endif
