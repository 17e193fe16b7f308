// A8R8G8B8 textures with a mip chain, and level 0 saved as a 32-bit BMP
// file that keeps its alpha channel.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <platform_paths.h>

#include "d3d_bmp_file.h"
#include "d3d_objects.h"

namespace platform::d3d {
namespace {

// Deleter for texel buffers obtained from calloc, so the unique_ptr releases them with free rather
// than delete.
struct FreeTexels {
  void operator()(unsigned char* texels) const { std::free(texels); }
};
using TexelBuffer = std::unique_ptr<unsigned char, FreeTexels>;

// Zero-filled texels for `bytes`; calloc hands fresh pages over without
// clearing them again.
TexelBuffer NewTexels(size_t bytes) { return TexelBuffer(static_cast<unsigned char*>(std::calloc(bytes, 1))); }

// A level's texels are made when it is first locked, zero-filled; until then
// the level reads as zeros.
struct Level {
  // The size of this level, already halved from the level above and never below 1.
  UINT width, height;
  TexelBuffer texels;  // rows top to bottom, 4 bytes a texel (B, G, R, A)
  bool locked = false;
};

class Texture final : public Counted<IDirect3DTexture9> {
 public:
  // Each level halves the one above, with each side clamped at 1: 256x64 with 9 levels gives
  // 256x64, 128x32, ... 4x1, 2x1, 1x1. No texels are allocated here.
  Texture(UINT width, UINT height, UINT levels, D3DPOOL pool) : pool_(pool) {
    levels_.reserve(levels);
    for (UINT i = 0; i < levels; ++i) {
      levels_.push_back(Level{width, height, nullptr, 0});
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
    }
  }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    if (level >= levels_.size() || !desc) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{D3DFMT_A8R8G8B8, pool_, levels_[level].width, levels_[level].height};
    return D3D_OK;
  }
  // A second lock of the same level before UnlockRect is refused. With a rect, pBits points at its
  // top-left texel while Pitch stays the full row: top 2 and left 3 on a 16-wide level give
  // (2*16+3)*4 = 140 bytes in. The rect must lie inside the level and must not be empty.
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) override {
    if (level >= levels_.size() || !locked || levels_[level].locked) return D3DERR_INVALIDCALL;
    Level& l = levels_[level];
    size_t offset = 0;
    if (rect) {
      if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(l.width) ||
          rect->bottom > static_cast<LONG>(l.height) || rect->left >= rect->right || rect->top >= rect->bottom)
        return D3DERR_INVALIDCALL;
      offset = (static_cast<size_t>(rect->top) * l.width + rect->left) * 4;
    }
    // The first lock allocates the whole level, zero-filled, whatever rect was asked for.
    if (!l.texels) {
      l.texels = NewTexels(static_cast<size_t>(l.width) * l.height * 4);
      if (!l.texels) return E_OUTOFMEMORY;
    }
    locked->Pitch = static_cast<int32_t>(l.width * 4);
    locked->pBits = l.texels.get() + offset;
    l.locked = true;
    return D3D_OK;
  }
  HRESULT UnlockRect(UINT level) override {
    if (level >= levels_.size() || !levels_[level].locked) return D3DERR_INVALIDCALL;
    levels_[level].locked = false;
    return D3D_OK;
  }
  const Level& Top() const { return levels_[0]; }

 private:
  D3DPOOL pool_;
  std::vector<Level> levels_;
};

}  // namespace
}  // namespace platform::d3d

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (!device || width == 0 || height == 0 || width > 16384 || height > 16384) return D3DERR_INVALIDCALL;
  if (format != D3DFMT_A8R8G8B8) return D3DERR_NOTAVAILABLE;
  if (platform::Direct3DFailureSwitches().createTexture) return E_OUTOFMEMORY;
  // chain counts the levels down to 1x1: 256x64 halves eight times before both sides reach 1, so
  // chain is 9.
  UINT chain = 1;
  for (UINT w = width, h = height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) ++chain;
  // 0, D3DX_DEFAULT or a count above the chain all ask for the full chain.
  UINT levels = (mipLevels == 0 || mipLevels == D3DX_DEFAULT || mipLevels > chain) ? chain : mipLevels;
  *texture = new platform::d3d::Texture(width, height, levels, pool);
  return D3D_OK;
}

HRESULT D3DXSaveTextureToFileA(LPCSTR fileName, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture,
                               const PALETTEENTRY*) {
  if (!fileName || !texture) return D3DERR_INVALIDCALL;
  if (format != D3DXIFF_BMP) return D3DERR_NOTAVAILABLE;
  // Only textures made by D3DXCreateTexture here can be saved; any other IDirect3DBaseTexture9 is
  // refused.
  auto* ours = dynamic_cast<platform::d3d::Texture*>(texture);
  if (!ours) return D3DERR_INVALIDCALL;
  // Only level 0 is written, its rows packed with a stride of width*4.
  const platform::d3d::Level& top = ours->Top();
  bool written = platform::d3d::WriteBmpFile(platform::NativePath(fileName).c_str(), top.texels.get(), top.width,
                                             top.height, top.width * 4);
  return written ? D3D_OK : D3DERR_INVALIDCALL;
}
