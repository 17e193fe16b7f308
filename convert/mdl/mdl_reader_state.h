// The MDL reader's state: one conversion at a time per library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <convert/kept_memory.h>
#include <d3d9.h>

#include "mdl_bytes.h"
#include "mdl_sample_store.h"

struct MdlStripVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;  // left 0 here; computed on the mesh
  float u = 0, v = 0;
};
static_assert(sizeof(MdlStripVertex) == 32);

// One triangle strip or fan as read from the model.
struct MdlStrip {
  uint32_t firstVertex = 0;  // its vertices in the reader state's stripVertices
  int32_t primitiveType = 0;  // 5 strip, 6 fan
  int32_t vertexCount = 0;
  // Up to its terminating zero; the bytes after are left as they were, as
  // clearing them for every strip cost more than reading it.
  char textureName[256];
  MdlStrip() {}
};

// The arrays are made to the model's sizes from kept memory: a converter
// held loaded reads the same model again and again.
struct MdlReaderState {
  // The model file's bytes, held until the conversion is freed.
  std::unique_ptr<uint8_t[], KeptMemoryDeleter> file;
  size_t fileSize = 0;  // 0 when no file is held
  KeptVector<MdlStrip> strips;  // a record per strip read, at most kMaxStrips
  int stripCount = 0;
  KeptVector<MdlStripVertex> stripVertices;  // every strip's, one after another
  // A bone number per strip vertex, copied to the animation.
  KeptVector<uint32_t> boneIndexList;
  // The sampled bone matrices, and lent to the animation as its
  // frameMatrices one pointer per sampled frame into them.
  MdlSampleStore samples;
  KeptVector<D3DMATRIX*> frameMatrixPointers;
};

MdlReaderState& MdlState();
// Room for a file of that many bytes (at least one), its size not yet set;
// std::bad_alloc when there is none.
uint8_t* HoldMdlFileBuffer(size_t bytes);
// A strip's vertices.
MdlStripVertex* MdlStripVertices(const MdlStrip& strip);
// The file buffer as a bounded view (empty when no file is held).
MdlBytes MdlFile();
