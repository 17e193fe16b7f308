// A8R8G8B8 textures with a mip chain, and level 0 saved as a 32-bit BMP
// file that keeps its alpha channel.
#include <cstdio>
#include <cstring>
#include <vector>

#include <platform_paths.h>

#include "d3d_objects.h"

namespace platform::d3d {
namespace {

struct Level {
  UINT width, height;
  std::vector<unsigned char> texels;  // rows top to bottom, 4 bytes a texel (B, G, R, A)
};

class Texture final : public Counted<IDirect3DTexture9> {
 public:
  Texture(UINT width, UINT height, UINT levels, D3DPOOL pool) : pool_(pool) {
    for (UINT i = 0; i < levels; ++i) {
      levels_.push_back(Level{width, height, std::vector<unsigned char>(static_cast<size_t>(width) * height * 4, 0)});
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
    }
    locked_.assign(levels, false);
  }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    if (level >= levels_.size() || !desc) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{D3DFMT_A8R8G8B8, pool_, levels_[level].width, levels_[level].height};
    return D3D_OK;
  }
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) override {
    if (level >= levels_.size() || !locked || locked_[level]) return D3DERR_INVALIDCALL;
    Level& l = levels_[level];
    size_t offset = 0;
    if (rect) {
      if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(l.width) ||
          rect->bottom > static_cast<LONG>(l.height) || rect->left >= rect->right || rect->top >= rect->bottom)
        return D3DERR_INVALIDCALL;
      offset = (static_cast<size_t>(rect->top) * l.width + rect->left) * 4;
    }
    locked->Pitch = static_cast<int32_t>(l.width * 4);
    locked->pBits = l.texels.data() + offset;
    locked_[level] = true;
    return D3D_OK;
  }
  HRESULT UnlockRect(UINT level) override {
    if (level >= levels_.size() || !locked_[level]) return D3DERR_INVALIDCALL;
    locked_[level] = false;
    return D3D_OK;
  }
  const Level& Top() const { return levels_[0]; }

 private:
  D3DPOOL pool_;
  std::vector<Level> levels_;
  std::vector<bool> locked_;
};

void PutWord(std::vector<unsigned char>& out, uint16_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

void PutDword(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// BITMAPV4 header with explicit masks: viewers then read the fourth byte as
// alpha instead of ignoring it.
std::vector<unsigned char> EncodeBmp(const Level& level) {
  const uint32_t headerBytes = 14 + 108;
  const uint32_t pixelBytes = level.width * level.height * 4;
  std::vector<unsigned char> out;
  out.reserve(headerBytes + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  PutDword(out, headerBytes + pixelBytes);
  PutDword(out, 0);
  PutDword(out, headerBytes);
  PutDword(out, 108);
  PutDword(out, level.width);
  PutDword(out, level.height);  // positive: rows bottom to top
  PutWord(out, 1);
  PutWord(out, 32);
  PutDword(out, 3);  // BI_BITFIELDS
  PutDword(out, pixelBytes);
  PutDword(out, 2835);
  PutDword(out, 2835);
  PutDword(out, 0);
  PutDword(out, 0);
  PutDword(out, 0x00FF0000u);  // red
  PutDword(out, 0x0000FF00u);  // green
  PutDword(out, 0x000000FFu);  // blue
  PutDword(out, 0xFF000000u);  // alpha
  PutDword(out, 0x73524742u);  // "sRGB"
  for (int i = 0; i < 12; ++i) PutDword(out, 0);  // endpoints and gamma
  for (UINT row = level.height; row-- > 0;) {
    const unsigned char* from = level.texels.data() + static_cast<size_t>(row) * level.width * 4;
    out.insert(out.end(), from, from + static_cast<size_t>(level.width) * 4);
  }
  return out;
}

}  // namespace
}  // namespace platform::d3d

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (!device || width == 0 || height == 0 || width > 16384 || height > 16384) return D3DERR_INVALIDCALL;
  if (format != D3DFMT_A8R8G8B8) return D3DERR_NOTAVAILABLE;
  if (platform::Direct3DFailureSwitches().createTexture) return E_OUTOFMEMORY;
  UINT chain = 1;
  for (UINT w = width, h = height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) ++chain;
  UINT levels = (mipLevels == 0 || mipLevels == D3DX_DEFAULT || mipLevels > chain) ? chain : mipLevels;
  *texture = new platform::d3d::Texture(width, height, levels, pool);
  return D3D_OK;
}

HRESULT D3DXSaveTextureToFileA(LPCSTR fileName, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture,
                               const PALETTEENTRY*) {
  if (!fileName || !texture) return D3DERR_INVALIDCALL;
  if (format != D3DXIFF_BMP) return D3DERR_NOTAVAILABLE;
  auto* ours = dynamic_cast<platform::d3d::Texture*>(texture);
  if (!ours) return D3DERR_INVALIDCALL;
  std::vector<unsigned char> bytes = platform::d3d::EncodeBmp(ours->Top());
  // A new file in place of the old one: ext4 writes a file that was truncated
  // and refilled through to the disk at close, milliseconds per texture,
  // and a converter writes its textures again on every conversion.
  std::remove(platform::NativePath(fileName).c_str());
  FILE* file = PathFopen(fileName, "wb");
  if (!file) return D3DERR_INVALIDCALL;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = std::fclose(file) == 0 && written;
  return written ? D3D_OK : D3DERR_INVALIDCALL;
}
