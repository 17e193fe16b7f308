// The corners of a .x mesh as vertices of triangle lists within the core's
// mesh limits: equal corners share one vertex, and a mesh beyond the limits
// is cut into pieces by its faces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "x_scene.h"

// 16-bit indices; 0xFFFF is kept free as the device's vertex limit requires.
inline constexpr uint32_t kXMaxPieceVertices = 65534;
inline constexpr uint32_t kXMaxPieceIndices = 65535;

struct XMeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(XMeshVertex) == 32);

struct XMeshPiece {
  std::vector<XMeshVertex> vertices;
  std::vector<uint16_t> indices;  // empty for a mesh without faces
};

// One piece when the mesh fits, more in face order when it does not. False,
// with the reason in *error, for a face naming a missing vertex or normal,
// or a mesh without faces that holds more vertices than a piece takes.
bool BuildMeshPieces(const XMeshText& text, std::vector<XMeshPiece>* pieces, std::string* error);
