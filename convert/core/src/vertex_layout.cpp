// Vertex layout tables from an FVF code or a vertex declaration.
#include <convert/vertex_layout.h>

#include <cstring>

#include <d3dx9.h>

// Gives each present component its float slot in the order FVF vertices are packed, counting
// 4-byte units in c. Slots of absent components stay 0. Returns whether 4 times c equals the size
// D3DX computes, which is false when the FVF has parts not counted here.
bool GetFvfLayout(uint32_t fvf, uint32_t* table) {
  if (!table) return false;
  std::memset(table, 0, kVertexLayoutEntries * sizeof(uint32_t));
  uint32_t c = 0;
  // Bits 0x008 and 0x4000 are not read: the readers make no blended or w
  // positions.
  if (fvf & 0x002) {
    table[layout::kPositionX] = 0;
    table[layout::kPositionY] = 1;
    table[layout::kPositionZ] = 2;
    c = 3;
  }
  // W takes the next unit: unit 3 when bit 0x002 is also set, or unit 0 when it is not.
  if (fvf & 0x004) table[layout::kPositionW] = c++;
  if (fvf & D3DFVF_NORMAL) {
    table[layout::kNormalX] = c;
    table[layout::kNormalY] = c + 1;
    table[layout::kNormalZ] = c + 2;
    c += 3;
  }
  if (fvf & D3DFVF_PSIZE) table[layout::kPointSize] = c++;
  if (fvf & D3DFVF_DIFFUSE) table[layout::kDiffuse] = c++;
  if (fvf & D3DFVF_SPECULAR) table[layout::kSpecular] = c++;
  // Each set's value count comes from two bits per set, starting at bit 16. A set count above 8 is
  // treated as none.
  uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (sets > 8) sets = 0;
  for (uint32_t i = 0; i < sets; ++i) {
    static const uint32_t kValuesByFormat[4] = {2, 3, 4, 1};  // format bits 0, 1, 2, 3
    uint32_t values = kValuesByFormat[(fvf >> (16 + 2 * i)) & 3];
    for (uint32_t k = 0; k < values; ++k) table[layout::TexCoord(i, k)] = c++;
  }
  // For example, FVF 0x112 (position, normal, one set of format 0) places the position at units 0
  // to 2, the normal at 3 to 5 and the set at 6 and 7. That gives c = 8 and 32 bytes, matching
  // D3DX.
  table[layout::kUnitsPerVertex] = c;
  table[layout::kBytesPerVertex] = 4 * c;
  return 4 * c == D3DXGetFVFVertexSize(fvf);
}

// Reads elements up to the 0xFF stream marker or kKvxDeclarationElements entries. Each element's
// byte offset divided by 4 becomes its unit, so an offset of 6 lands on unit 1. The sizes come
// from mesh->vertexSize, not from the elements, and the result is true whenever a mesh is given.
bool GetVertexLayout(const KvxMesh* mesh, uint32_t* table) {
  if (!table) return false;
  std::memset(table, 0, kVertexLayoutEntries * sizeof(uint32_t));
  // The table is cleared before the null check, so even a failed call leaves a zeroed table.
  if (!mesh) return false;
  if (mesh->fvf != 0) return GetFvfLayout(mesh->fvf, table);
  for (size_t i = 0; i < kKvxDeclarationElements; ++i) {
    const D3DVERTEXELEMENT9& e = mesh->declaration[i];
    if (e.Stream == 0xFF) break;
    uint32_t b = e.Offset / 4u;
    auto set = [&](size_t first, uint32_t count, size_t step) {
      for (uint32_t k = 0; k < count; ++k) table[first + k * step] = b + k;
    };
    switch (e.Usage) {
      case D3DDECLUSAGE_POSITION: set(layout::kPositionX, 3, 1); break;
      // set fills consecutive entries, so POSITIONT's four units go to kPositionX and the three
      // entries after it.
      case D3DDECLUSAGE_POSITIONT: set(layout::kPositionX, 4, 1); break;
      case D3DDECLUSAGE_PSIZE: table[layout::kPointSize] = b; break;
      case D3DDECLUSAGE_NORMAL: set(layout::kNormalX, 3, 1); break;
      case D3DDECLUSAGE_COLOR:
        if (e.UsageIndex == 0) table[layout::kDiffuse] = b;
        if (e.UsageIndex == 1) table[layout::kSpecular] = b;
        break;
      case D3DDECLUSAGE_TEXCOORD: {
        if (e.UsageIndex > 7) break;  // no place in the table
        uint32_t values = 1;
        // Any type other than FLOAT2, FLOAT3 or FLOAT4 is counted as one value.
        if (e.Type == D3DDECLTYPE_FLOAT2) values = 2;
        if (e.Type == D3DDECLTYPE_FLOAT3) values = 3;
        if (e.Type == D3DDECLTYPE_FLOAT4) values = 4;
        set(layout::TexCoord(e.UsageIndex, 0), values, 8);
        break;
      }
      // Tangent and binormal take four units each in the slots of sets 1 and 2. Whichever element
      // comes later in the declaration overwrites the earlier one's slots.
      case D3DDECLUSAGE_TANGENT: set(layout::TexCoord(1, 0), 4, 8); break;
      case D3DDECLUSAGE_BINORMAL: set(layout::TexCoord(2, 0), 4, 8); break;
      default: break;
    }
  }
  table[layout::kBytesPerVertex] = mesh->vertexSize;
  table[layout::kUnitsPerVertex] = mesh->vertexSize / 4;
  return true;
}
