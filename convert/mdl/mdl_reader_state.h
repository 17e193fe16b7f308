// The MDL reader's state: one conversion at a time per library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <d3d9.h>

#include "mdl_bytes.h"

struct MdlStripVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;  // left 0 here; computed on the mesh
  float u = 0, v = 0;
};
static_assert(sizeof(MdlStripVertex) == 32);

// One triangle strip or fan as read from the model.
struct MdlStrip {
  std::vector<MdlStripVertex> vertices;
  int32_t primitiveType = 0;  // 5 strip, 6 fan, 0 not yet filled
  int32_t vertexCount = 0;
  char textureName[256] = {};
};

struct MdlReaderState {
  // The model file's bytes, held until the conversion is freed.
  std::unique_ptr<uint8_t[]> file;
  size_t fileSize = 0;  // 0 when no file is held
  std::vector<MdlStrip> strips;  // a record per strip read, at most kMaxStrips
  int stripCount = 0;
  // Its entries are lent to the animation as its vertexBoneIndices.
  std::vector<uint32_t> boneIndexList;
  // Lent to the animation as its frameMatrices: one pointer per sampled
  // frame, each to that frame's row of the fixed sample store.
  std::vector<D3DMATRIX*> frameMatrixPointers;
};

MdlReaderState& MdlState();
// The file buffer as a bounded view (empty when no file is held).
MdlBytes MdlFile();
