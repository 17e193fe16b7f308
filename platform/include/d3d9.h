// The Direct3D 9 types and device objects the converters use, written for this
// platform by this project. Only what the system calls is here; the objects
// behave as the converters rely on (plain memory buffers, whole-buffer locks).
#pragma once

#include <cstdint>

#include <windows.h>

typedef LONG HRESULT;
typedef uint32_t ULONG;

#define D3D_OK 0
#define S_OK 0
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define D3DERR_INVALIDCALL static_cast<HRESULT>(0x8876086Cu)
#define D3DERR_NOTAVAILABLE static_cast<HRESULT>(0x8876086Au)
// A code counts as success when it is not negative, so any non-negative value passes SUCCEEDED,
// not only S_OK; the error codes above have the high bit set, so the cast makes them negative.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// Interfaces cross library boundaries (the device lives in the platform layer,
// its callers in converter libraries), so their type information is shared.
#define D3D_INTERFACE struct __attribute__((visibility("default")))

struct D3DVECTOR {
  float x, y, z;
};

struct D3DCOLORVALUE {
  float r, g, b, a;
};

// The named fields and m share storage: _RC is m[R-1][C-1], so _42 is m[3][1], the second float of
// the fourth row.
struct D3DMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};
// Sixteen 4-byte floats with no padding, so the named fields and the 4 x 4 array cover the same 64
// bytes.
static_assert(sizeof(D3DMATRIX) == 64);

struct D3DMATERIAL9 {
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Emissive;
  float Power;
};
// Four colours of four floats (64 bytes) plus Power (4 bytes).
static_assert(sizeof(D3DMATERIAL9) == 68);

struct RECT {
  LONG left, top, right, bottom;
};

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};

typedef DWORD D3DCOLOR;

// Each enum here fixes its underlying type, so its size in the structs below does not depend on
// the compiler's choice.
enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

enum D3DFORMAT : DWORD {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
};

enum D3DPOOL : DWORD {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
  D3DPOOL_SCRATCH = 3,
};

// Flexible vertex format bits.
#define D3DFVF_XYZ 0x002u
// The position kinds are values of the field that D3DFVF_POSITION_MASK selects, not separate bits:
// D3DFVF_XYZB1 (0x006) is XYZ | XYZRHW, so compare (fvf & D3DFVF_POSITION_MASK) with a kind
// instead of testing bits. D3DFVF_XYZW sets 0x4000, outside the low nibble, which is why the mask
// keeps that bit.
#define D3DFVF_XYZRHW 0x004u
#define D3DFVF_XYZB1 0x006u
#define D3DFVF_XYZB2 0x008u
#define D3DFVF_XYZB3 0x00Au
#define D3DFVF_XYZB4 0x00Cu
#define D3DFVF_XYZB5 0x00Eu
#define D3DFVF_XYZW 0x4002u
#define D3DFVF_POSITION_MASK 0x400Eu
#define D3DFVF_NORMAL 0x010u
#define D3DFVF_PSIZE 0x020u
#define D3DFVF_DIFFUSE 0x040u
#define D3DFVF_SPECULAR 0x080u
// (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT gives the number of texture coordinate
// sets: D3DFVF_TEX2 (0x200) gives 2.
#define D3DFVF_TEXCOUNT_MASK 0xF00u
#define D3DFVF_TEXCOUNT_SHIFT 8
#define D3DFVF_TEX0 0x000u
#define D3DFVF_TEX1 0x100u
#define D3DFVF_TEX2 0x200u
#define D3DFVF_TEX3 0x300u
#define D3DFVF_TEX4 0x400u
#define D3DFVF_TEX5 0x500u
#define D3DFVF_TEX6 0x600u
#define D3DFVF_TEX7 0x700u
#define D3DFVF_TEX8 0x800u
#define D3DFVF_LASTBETA_UBYTE4 0x1000u
#define D3DFVF_LASTBETA_D3DCOLOR 0x8000u
// Two bits per coordinate set from bit 16 up; the two-component format is 0, so a set with no bits
// set has two components.
#define D3DFVF_TEXTUREFORMAT1 3u
#define D3DFVF_TEXTUREFORMAT2 0u
#define D3DFVF_TEXTUREFORMAT3 1u
#define D3DFVF_TEXTUREFORMAT4 2u
// Set s sits at bit 2 s + 16: D3DFVF_TEXCOORDSIZE3(1) is 1 << 18, 0x40000; D3DFVF_TEXCOORDSIZE2 is
// 0 for every set.
#define D3DFVF_TEXCOORDSIZE1(set) (D3DFVF_TEXTUREFORMAT1 << ((set) * 2 + 16))
#define D3DFVF_TEXCOORDSIZE2(set) (D3DFVF_TEXTUREFORMAT2)
#define D3DFVF_TEXCOORDSIZE3(set) (D3DFVF_TEXTUREFORMAT3 << ((set) * 2 + 16))
#define D3DFVF_TEXCOORDSIZE4(set) (D3DFVF_TEXTUREFORMAT4 << ((set) * 2 + 16))

// Vertex declarations.
struct D3DVERTEXELEMENT9 {
  WORD Stream;
  WORD Offset;
  BYTE Type;
  BYTE Method;
  BYTE Usage;
  BYTE UsageIndex;
};
// Two WORDs and four BYTEs, so an element is 8 bytes with no padding.
static_assert(sizeof(D3DVERTEXELEMENT9) == 8);

#define MAXD3DDECLLENGTH 64
// One slot more than the longest declaration, for the closing end element.
#define MAX_FVF_DECL_SIZE (MAXD3DDECLLENGTH + 1)

enum D3DDECLTYPE : BYTE {
  D3DDECLTYPE_FLOAT1 = 0,
  D3DDECLTYPE_FLOAT2 = 1,
  D3DDECLTYPE_FLOAT3 = 2,
  D3DDECLTYPE_FLOAT4 = 3,
  D3DDECLTYPE_D3DCOLOR = 4,
  D3DDECLTYPE_UBYTE4 = 5,
  D3DDECLTYPE_SHORT2 = 6,
  D3DDECLTYPE_SHORT4 = 7,
  D3DDECLTYPE_UBYTE4N = 8,
  D3DDECLTYPE_SHORT2N = 9,
  D3DDECLTYPE_SHORT4N = 10,
  D3DDECLTYPE_USHORT2N = 11,
  D3DDECLTYPE_USHORT4N = 12,
  D3DDECLTYPE_UDEC3 = 13,
  D3DDECLTYPE_DEC3N = 14,
  D3DDECLTYPE_FLOAT16_2 = 15,
  D3DDECLTYPE_FLOAT16_4 = 16,
  D3DDECLTYPE_UNUSED = 17,
};

enum D3DDECLMETHOD : BYTE {
  D3DDECLMETHOD_DEFAULT = 0,
};

enum D3DDECLUSAGE : BYTE {
  D3DDECLUSAGE_POSITION = 0,
  D3DDECLUSAGE_BLENDWEIGHT = 1,
  D3DDECLUSAGE_BLENDINDICES = 2,
  D3DDECLUSAGE_NORMAL = 3,
  D3DDECLUSAGE_PSIZE = 4,
  D3DDECLUSAGE_TEXCOORD = 5,
  D3DDECLUSAGE_TANGENT = 6,
  D3DDECLUSAGE_BINORMAL = 7,
  D3DDECLUSAGE_TESSFACTOR = 8,
  D3DDECLUSAGE_POSITIONT = 9,
  D3DDECLUSAGE_COLOR = 10,
  D3DDECLUSAGE_FOG = 11,
  D3DDECLUSAGE_DEPTH = 12,
  D3DDECLUSAGE_SAMPLE = 13,
};

// A stream of 0xFF with type D3DDECLTYPE_UNUSED marks the end of a declaration array; the array
// must end with it.
#define D3DDECL_END() {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}

#define D3DLOCK_READONLY 0x10u
#define D3DLOCK_DISCARD 0x2000u

struct D3DLOCKED_RECT {
  int32_t Pitch;  // bytes from one row to the next
  void* pBits;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DPOOL Pool;
  UINT Width;
  UINT Height;
};

#define D3DUSAGE_NONE 0u

enum D3DRESOURCETYPE : DWORD {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  DWORD FVF;
};

struct D3DINDEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
};

// Reference-counted objects: Release drops one reference and destroys the
// object at zero; the count after the call is returned.
D3D_INTERFACE IUnknown {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// GetDeclaration is called twice: first with null elements to learn the count, then with an array
// of that many elements.
D3D_INTERFACE IDirect3DVertexDeclaration9 : IUnknown {
  // Copies the elements, the end element included; with a null array only
  // the count is given.
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) = 0;
};

D3D_INTERFACE IDirect3DVertexBuffer9 : IUnknown {
  // Offset 0 and size 0 lock the whole buffer.
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual UINT GetSize() const = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

D3D_INTERFACE IDirect3DIndexBuffer9 : IUnknown {
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual UINT GetSize() const = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

D3D_INTERFACE IDirect3DBaseTexture9 : IUnknown {
  virtual DWORD GetLevelCount() = 0;
};

D3D_INTERFACE IDirect3DTexture9 : IDirect3DBaseTexture9 {
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
};

D3D_INTERFACE IDirect3DDevice9 : IUnknown {
  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                          IDirect3DVertexDeclaration9** declaration) = 0;
};
