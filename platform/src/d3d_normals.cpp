// Vertex normals of a mesh: the unit average of the unit normals of the
// triangles that use each vertex.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "d3d_objects.h"

namespace {

// No initialisers: the sums on the stack are cleared for the mesh's vertices
// only.
struct Vec {
  double x, y, z;
};

const D3DVERTEXELEMENT9* FindElement(const D3DVERTEXELEMENT9* declaration, BYTE usage) {
  for (size_t i = 0; i < MAX_FVF_DECL_SIZE && declaration[i].Stream != 0xFF; ++i) {
    if (declaration[i].Stream == 0 && declaration[i].Usage == usage && declaration[i].UsageIndex == 0)
      return &declaration[i];
  }
  return nullptr;
}

// v / d, x and y in one division where the processor divides two at once:
// the divider is what a mesh's normals wait for.
inline Vec Divided(const Vec& v, double d) {
#if defined(__SSE2__)
  typedef double Pair __attribute__((vector_size(16)));
  const Pair xy = Pair{v.x, v.y} / d;
  return Vec{xy[0], xy[1], v.z / d};
#else
  return Vec{v.x / d, v.y / d, v.z / d};
#endif
}

float ReadFloat(const unsigned char* at) {
  float v;
  std::memcpy(&v, at, 4);
  return v;
}

}  // namespace

HRESULT D3DXComputeNormals(ID3DXBaseMesh* mesh, const DWORD*) {
  if (!mesh) return D3DERR_INVALIDCALL;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(mesh->GetDeclaration(declaration))) return D3DERR_INVALIDCALL;
  const D3DVERTEXELEMENT9* position = FindElement(declaration, D3DDECLUSAGE_POSITION);
  const D3DVERTEXELEMENT9* normal = FindElement(declaration, D3DDECLUSAGE_NORMAL);
  if (!position || !normal || normal->Type != D3DDECLTYPE_FLOAT3 ||
      (position->Type != D3DDECLTYPE_FLOAT3 && position->Type != D3DDECLTYPE_FLOAT4))
    return D3DERR_INVALIDCALL;

  const DWORD stride = mesh->GetNumBytesPerVertex();
  const DWORD vertexCount = mesh->GetNumVertices();
  const DWORD faceCount = mesh->GetNumFaces();
  if (position->Offset + 12u > stride || normal->Offset + 12u > stride) return D3DERR_INVALIDCALL;

  // A strip or fan of a few vertices is summed on the stack; converters
  // compute the normals of hundreds of them per model. The sums are made
  // before any buffer is held, so that running out of memory holds none.
  constexpr DWORD kStackVertices = 64;
  Vec stackSums[kStackVertices];
  bool stackUsed[kStackVertices];
  std::vector<Vec> heapSums;
  std::unique_ptr<bool[]> heapUsed;
  Vec* sums = stackSums;
  bool* used = stackUsed;
  if (vertexCount > kStackVertices) {
    heapSums.resize(vertexCount);
    heapUsed = std::make_unique<bool[]>(vertexCount);
    sums = heapSums.data();
    used = heapUsed.get();
  } else {
    std::fill_n(sums, vertexCount, Vec{0, 0, 0});
    std::fill_n(used, vertexCount, false);
  }

  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  IDirect3DIndexBuffer9* indexBuffer = nullptr;
  if (FAILED(mesh->GetVertexBuffer(&vertexBuffer))) return D3DERR_INVALIDCALL;
  if (FAILED(mesh->GetIndexBuffer(&indexBuffer))) {
    vertexBuffer->Release();
    return D3DERR_INVALIDCALL;
  }
  void* vertexMemory = nullptr;
  void* indexMemory = nullptr;
  HRESULT result = D3DERR_INVALIDCALL;
  if (SUCCEEDED(vertexBuffer->Lock(0, 0, &vertexMemory, 0))) {
    if (SUCCEEDED(indexBuffer->Lock(0, 0, &indexMemory, 0))) {
      auto* vertices = static_cast<unsigned char*>(vertexMemory);
      const auto* indices = static_cast<const uint16_t*>(indexMemory);
      auto pointOf = [&](DWORD v) {
        const unsigned char* at = vertices + static_cast<size_t>(v) * stride + position->Offset;
        return Vec{ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
      };
      for (DWORD f = 0; f < faceCount; ++f) {
        DWORD a = indices[3 * f], b = indices[3 * f + 1], c = indices[3 * f + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        Vec p = pointOf(a), q = pointOf(b), r = pointOf(c);
        Vec e1{q.x - p.x, q.y - p.y, q.z - p.z}, e2{r.x - p.x, r.y - p.y, r.z - p.z};
        Vec n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        used[a] = used[b] = used[c] = true;
        if (length == 0 || !std::isfinite(length)) continue;  // a degenerate triangle has no direction
        const Vec unit = Divided(n, length);
        for (DWORD v : {a, b, c}) {
          sums[v].x += unit.x;
          sums[v].y += unit.y;
          sums[v].z += unit.z;
        }
      }
      for (DWORD v = 0; v < vertexCount; ++v) {
        if (!used[v]) continue;
        Vec s = sums[v];
        double length = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        float out[3] = {0, 0, 0};
        if (length > 0) {
          const Vec unit = Divided(s, length);
          out[0] = static_cast<float>(unit.x);
          out[1] = static_cast<float>(unit.y);
          out[2] = static_cast<float>(unit.z);
        }
        std::memcpy(vertices + static_cast<size_t>(v) * stride + normal->Offset, out, 12);
      }
      result = D3D_OK;
      indexBuffer->Unlock();
    }
    vertexBuffer->Unlock();
  }
  indexBuffer->Release();
  vertexBuffer->Release();
  return result;
}
