// The layer's Direct3D device and what tests may ask of it.
#pragma once

#include <d3d9.h>

namespace platform {

// The process's one device; it lives until exit (the runtime lends it out and
// nobody releases it).
IDirect3DDevice9* SharedDirect3DDevice();

// Failure switches for tests; each stays set until cleared.
struct Direct3DFailures {
  bool createVertexDeclaration = false;
  bool createMesh = false;
  bool lockBuffer = false;
  bool createTexture = false;
};
Direct3DFailures& Direct3DFailureSwitches();

// Objects made by the layer and not yet destroyed (meshes, buffers,
// declarations, textures), for leak checks.
size_t LiveDirect3DObjects();

}  // namespace platform
