// Where each vertex component lies, in 4-byte units from the start of a
// vertex. Component c of vertex v is the 32-bit value at unit
// (table[0] x v + table[c]) of the vertex array; absent components stay 0.
#pragma once

#include <cstdint>

#include <convert/kvx_records.h>

inline constexpr size_t kVertexLayoutEntries = 48;

namespace layout {
inline constexpr size_t kUnitsPerVertex = 0;
inline constexpr size_t kBytesPerVertex = 1;
inline constexpr size_t kPositionX = 3;
inline constexpr size_t kPositionY = 4;
inline constexpr size_t kPositionZ = 5;
inline constexpr size_t kPositionW = 6;
inline constexpr size_t kNormalX = 10;
inline constexpr size_t kNormalY = 11;
inline constexpr size_t kNormalZ = 12;
inline constexpr size_t kPointSize = 13;
inline constexpr size_t kDiffuse = 14;
inline constexpr size_t kSpecular = 15;
// Texture coordinate set i (0 to 7), value k (0 to 3).
constexpr size_t TexCoord(size_t set, size_t value) { return 16 + 8 * value + set; }
}  // namespace layout

using VertexLayout = uint32_t[kVertexLayoutEntries];

// False for a null table, else whether the computed size matches
// D3DXGetFVFVertexSize for the same code.
bool GetFvfLayout(uint32_t fvf, uint32_t* table);
// The FVF layout for a mesh with an FVF, else the walk of its declaration
// (true).
bool GetVertexLayout(const KvxMesh* mesh, uint32_t* table);
