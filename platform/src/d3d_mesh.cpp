// D3DX meshes with one vertex buffer and one 16-bit index buffer, and the
// vertex sizes and declarations of FVF codes.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "d3d_objects.h"

namespace platform::d3d {
namespace {

using VertexBuffer = MeshBuffer<IDirect3DVertexBuffer9>;
using IndexBuffer = MeshBuffer<IDirect3DIndexBuffer9>;

// Byte size of one declaration type; any type not listed gives 0, so an element of it adds no room
// to a vertex and does not move the next offset in D3DXDeclaratorFromFVF.
UINT DeclTypeSize(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_FLOAT16_2: return 4;
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4: return 8;
    default: return 0;
  }
}

// Built once, on the first call, as a full array of end elements, so GetDeclaration can pad its
// output's tail with a single memcpy from this array.
const std::array<D3DVERTEXELEMENT9, MAX_FVF_DECL_SIZE>& EndElements() {
  static const std::array<D3DVERTEXELEMENT9, MAX_FVF_DECL_SIZE> ends = [] {
    std::array<D3DVERTEXELEMENT9, MAX_FVF_DECL_SIZE> all;
    all.fill(D3DVERTEXELEMENT9 D3DDECL_END());
    return all;
  }();
  return ends;
}

// Owns its declaration copy and both buffers as members, so a buffer handed out by GetVertexBuffer
// or GetIndexBuffer lives inside the mesh itself.
class Mesh final : public Counted<ID3DXMesh> {
 public:
  // declaration: `elements` entries, the end element included.
  Mesh(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, const D3DVERTEXELEMENT9* declaration, size_t elements,
       UINT stride)
      : faces_(faces), vertices_(vertices), options_(options), fvf_(fvf), elements_(elements), stride_(stride),
        vertexBuffer_(static_cast<size_t>(vertices) * stride, this),
        indexBuffer_(static_cast<size_t>(faces) * 3 * sizeof(uint16_t), this) {
    // A declaration longer than the inline array goes to the heap before the copy below, so
    // Declaration() already points at the storage the copy fills.
    if (elements > kInlineElements) {
      longDeclaration_ = std::make_unique<D3DVERTEXELEMENT9[]>(elements);
    }
    std::copy_n(declaration, elements, Declaration());
  }
  DWORD GetNumFaces() override { return faces_; }
  DWORD GetNumVertices() override { return vertices_; }
  DWORD GetFVF() override { return fvf_; }
  // Copies the held entries, end element included, then fills every remaining slot with end
  // elements. For XYZ|NORMAL|TEX1, four entries are held (position, normal, texcoord, end), and
  // the other MAX_FVF_DECL_SIZE - 4 slots become end elements.
  HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override {
    if (!declaration) return D3DERR_INVALIDCALL;
    const size_t held = elements_;
    std::copy_n(Declaration(), held, declaration);
    // The rest as end elements, copied whole: element by element the fill
    // cost more than the normals of a strip's few triangles.
    std::memcpy(declaration + held, EndElements().data(), (MAX_FVF_DECL_SIZE - held) * sizeof(D3DVERTEXELEMENT9));
    return D3D_OK;
  }
  DWORD GetNumBytesPerVertex() override { return stride_; }
  DWORD GetOptions() override { return options_; }
  // The buffer is AddRef'ed before it is handed out, so the caller's Release balances it.
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** buffer) override {
    if (!buffer) return D3DERR_INVALIDCALL;
    vertexBuffer_.AddRef();
    *buffer = &vertexBuffer_;
    return D3D_OK;
  }
  HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** buffer) override {
    if (!buffer) return D3DERR_INVALIDCALL;
    indexBuffer_.AddRef();
    *buffer = &indexBuffer_;
    return D3D_OK;
  }

 private:
  // Every FVF's declaration fits inline, and the mesh with its buffers stays
  // small enough for the allocator's per-thread cache: a converter makes one
  // mesh per strip of a model.
  static constexpr size_t kInlineElements = 16;
  D3DVERTEXELEMENT9* Declaration() { return longDeclaration_ ? longDeclaration_.get() : inlineDeclaration_; }

  DWORD faces_, vertices_, options_, fvf_;
  D3DVERTEXELEMENT9 inlineDeclaration_[kInlineElements];
  std::unique_ptr<D3DVERTEXELEMENT9[]> longDeclaration_;
  // Entry count of the declaration, with the end element counted.
  size_t elements_;
  // Highest element end on stream 0; the vertex buffer holds vertices * stride bytes.
  UINT stride_;
  VertexBuffer vertexBuffer_;
  IndexBuffer indexBuffer_;
};

// declaration: `elements` entries, the end element included (at most
// MAX_FVF_DECL_SIZE).
HRESULT MakeMesh(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, const D3DVERTEXELEMENT9* declaration,
                 size_t elements, IDirect3DDevice9* device, ID3DXMesh** mesh) {
  // After this check, *mesh is null on every failing return.
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  // 16-bit indices only: every vertex must be reachable by one.
  if (!device || faces == 0 || vertices == 0 || vertices > 0xFFFF || (options & D3DXMESH_32BIT)) {
    return D3DERR_INVALIDCALL;
  }
  // Keeps the index byte count, faces * 3 * 2, within 32 bits. For example, faces = 0x2AAAAAAB
  // gives 0x80000001 indices and is rejected.
  if (static_cast<uint64_t>(faces) * 3 > 0xFFFFFFFFu / 2) return D3DERR_INVALIDCALL;
  // With the createMesh switch set, creation fails as out of memory, but only after the arguments
  // have passed their checks.
  if (Direct3DFailureSwitches().createMesh) return E_OUTOFMEMORY;
  // This is zero when no element lies on stream 0 or when stream 0 holds only unknown types at
  // offset 0; such a mesh is refused.
  UINT stride = D3DXGetDeclVertexSize(declaration, 0);
  if (stride == 0) return D3DERR_INVALIDCALL;
  *mesh = new Mesh(faces, vertices, options, fvf, declaration, elements, stride);
  return D3D_OK;
}

}  // namespace
}  // namespace platform::d3d

// Adds up the position, the optional parts and each texture set. For example, XYZ|NORMAL|DIFFUSE
// with one two-float set gives 12 + 12 + 4 + 8 = 36.
UINT D3DXGetFVFVertexSize(DWORD fvf) {
  UINT size = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW: size = 16; break;
    case D3DFVF_XYZW: size = 16; break;
    case D3DFVF_XYZB1: size = 16; break;
    case D3DFVF_XYZB2: size = 20; break;
    case D3DFVF_XYZB3: size = 24; break;
    case D3DFVF_XYZB4: size = 28; break;
    case D3DFVF_XYZB5: size = 32; break;
    default: break;
  }
  if (fvf & D3DFVF_NORMAL) size += 12;
  if (fvf & D3DFVF_PSIZE) size += 4;
  if (fvf & D3DFVF_DIFFUSE) size += 4;
  if (fvf & D3DFVF_SPECULAR) size += 4;
  UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // A texture count above 8 is clamped here, whereas D3DXDeclaratorFromFVF rejects it.
  if (sets > 8) sets = 8;
  for (UINT i = 0; i < sets; ++i) {
    // Each set has a two-bit format code, starting at bit 16.
    switch ((fvf >> (16 + 2 * i)) & 3) {
      case D3DFVF_TEXTUREFORMAT1: size += 4; break;
      case D3DFVF_TEXTUREFORMAT2: size += 8; break;
      case D3DFVF_TEXTUREFORMAT3: size += 12; break;
      case D3DFVF_TEXTUREFORMAT4: size += 16; break;
    }
  }
  return size;
}

// Lays out elements on stream 0 in a fixed order (position, weights, normal, point size, diffuse,
// specular, texture sets), packing each one at the end of the last. A position code of 0 yields no
// position element. An invalid position returns before any end element is written.
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
  if (!declaration) return D3DERR_INVALIDCALL;
  size_t n = 0;
  WORD offset = 0;
  auto add = [&](BYTE type, BYTE usage, BYTE index) {
    declaration[n++] = D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
    offset = static_cast<WORD>(offset + platform::d3d::DeclTypeSize(type));
  };
  DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position == D3DFVF_XYZ) {
    add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
  } else if (position == D3DFVF_XYZRHW) {
    add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
  } else if (position == D3DFVF_XYZW) {
    add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
  } else if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5) {
    add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    // XYZB1 (0x006) carries one weight, each further code one more.
    UINT weights = (position - D3DFVF_XYZRHW) / 2;
    static const BYTE kWeightTypes[] = {D3DDECLTYPE_FLOAT1, D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3,
                                        D3DDECLTYPE_FLOAT4};
    // Five weights become a FLOAT4 weight element plus a FLOAT1 blend-index element. XYZB5 then
    // packs 12 + 16 + 4 = 32 bytes, the same as D3DXGetFVFVertexSize gives.
    if (weights >= 5) {
      add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT, 0);
      add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_BLENDINDICES, 0);
    } else {
      add(kWeightTypes[weights - 1], D3DDECLUSAGE_BLENDWEIGHT, 0);
    }
  } else if (position != 0) {
    return D3DERR_INVALIDCALL;
  }
  if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
  if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (sets > 8) return D3DERR_INVALIDCALL;
  for (UINT i = 0; i < sets; ++i) {
    // Indexed by the set's two-bit code, so that codes 0 to 3 give 2, 3, 4 and 1 floats in that
    // order.
    static const BYTE kTexTypes[] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
    add(kTexTypes[(fvf >> (16 + 2 * i)) & 3], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
  }
  // At most 7 + 8 = 15 elements come before this end element, so every FVF declaration has at most
  // 16 entries and fits the mesh's inline array.
  declaration[n] = D3DVERTEXELEMENT9 D3DDECL_END();
  return D3D_OK;
}

// The size is the furthest end of any element on the stream, not a sum. A FLOAT3 at offset 0 and
// another FLOAT3 at offset 12 give 24. A null declaration, or one with no element on the stream,
// gives 0.
UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream) {
  if (!declaration) return 0;
  UINT size = 0;
  for (size_t i = 0; i < MAX_FVF_DECL_SIZE && declaration[i].Stream != 0xFF; ++i) {
    if (declaration[i].Stream != stream) continue;
    UINT end = declaration[i].Offset + platform::d3d::DeclTypeSize(declaration[i].Type);
    if (end > size) size = end;
  }
  return size;
}

// *mesh is cleared first so that a failed FVF conversion also leaves it null. The FVF code is kept
// on the mesh.
HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          ID3DXMesh** mesh) {
  if (mesh) *mesh = nullptr;
  D3DVERTEXELEMENT9 elements[MAX_FVF_DECL_SIZE];
  if (FAILED(D3DXDeclaratorFromFVF(fvf, elements))) return D3DERR_INVALIDCALL;
  return platform::d3d::MakeMesh(numFaces, numVertices, options, fvf, elements,
                                 platform::d3d::DeclarationLength(elements), device, mesh);
}

// The mesh records FVF 0. A declaration with no end element within MAX_FVF_DECL_SIZE entries has
// length 0 and is refused.
HRESULT D3DXCreateMesh(DWORD numFaces, DWORD numVertices, DWORD options, const D3DVERTEXELEMENT9* declaration,
                       IDirect3DDevice9* device, ID3DXMesh** mesh) {
  if (mesh) *mesh = nullptr;
  const size_t elements = declaration ? platform::d3d::DeclarationLength(declaration) : 0;
  if (elements == 0) return D3DERR_INVALIDCALL;
  return platform::d3d::MakeMesh(numFaces, numVertices, options, 0, declaration, elements, device, mesh);
}
