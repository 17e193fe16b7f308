/*
 * Converts each texture record of the model into a 32-bit texture and writes it as a BMP file in
 * the data folder. LoadMdlTextures reads each record and finds its palette indices, with the
 * palette directly after them. ConvertMdlTexture then resamples the image into power-of-two sides
 * and saves it. The first bad record, unreadable pixels or failed texture creation stops the loop
 * with false.
 */
#include "mdl_textures.h"

#include <cstring>

#include <convert/com_reference.h>
#include <convert/converter_frame.h>
#include <d3dx9.h>

#include "mdl_format.h"
#include "mdl_reader_state.h"
#include "mdl_texture_names.h"
#include "mdl_texture_sampling.h"

bool ReadMdlTextureRecord(const MdlBytes& file, int32_t texture, MdlTextureRecord* record) {
  // If the table offset is unreadable, it falls back to -1. The span then checks that the whole
  // record is readable.
  int64_t at = int64_t{file.ReadOr<int32_t>(mdl::kTextureOffset, -1)} + int64_t{texture} * mdl::kTextureRecordSize;
  const uint8_t* name = file.Span(at, mdl::kTextureRecordSize);
  if (texture < 0 || !name) return false;
  size_t length = strnlen(reinterpret_cast<const char*>(name), mdl::kTextureNameSize);
  std::memcpy(record->name, name, length);
  record->name[length] = '\0';
  // These reads are unchecked, so a failed read leaves the field as it was. Records start at zero,
  // which LoadMdlTextures refuses as a side.
  file.Read(at + mdl::kTextureWidth, &record->width);
  file.Read(at + mdl::kTextureHeight, &record->height);
  file.Read(at + mdl::kTexturePixelOffset, &record->pixelOffset);
  return true;
}

bool ConvertMdlTexture(const MdlTextureRecord& record, const uint8_t* pixels, const uint8_t* palette) {
  const int outW = MdlTextureSide(record.width);
  const int outH = MdlTextureSide(record.height);
  IDirect3DTexture9* made = nullptr;
  if (FAILED(D3DXCreateTexture(HostDevice(), outW, outH, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                               &made)) ||
      !made) {
    return false;
  }
  const ComReference<IDirect3DTexture9> texture(made);
  D3DLOCKED_RECT locked;
  // A pitch shorter than four bytes per output texel would let rows overlap, so such a lock is
  // refused.
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0)) || !locked.pBits || locked.Pitch < outW * 4) return false;
  // Rows follow the level's pitch, which may be wider than the row itself.
  ResampleMdlTexture(pixels, record.width, record.height, palette, outW, outH, static_cast<uint8_t*>(locked.pBits),
                     locked.Pitch);
  texture->UnlockRect(0);

  // A texture that cannot be written is simply missing afterwards.
  char path[260];
  // A failed save is ignored. The texture still counts as converted.
  if (MdlTextureFilePath(DataFolder(), record.name, path)) {
    D3DXSaveTextureToFileA(path, D3DXIFF_BMP, texture.get(), nullptr);
  }
  return true;
}

bool LoadMdlTextures() {
  const MdlBytes file = MdlFile();
  const int32_t count = file.ReadOr<int32_t>(mdl::kTextureCount, 0);
  for (int32_t i = 0; i < count; ++i) {
    MdlTextureRecord record;
    if (!ReadMdlTextureRecord(file, i, &record) || record.width <= 0 || record.height <= 0) return false;
    // For example, a 64 x 32 record has 2048 index bytes, so its palette starts at pixels + 2048.
    const int64_t pixelBytes = int64_t{record.width} * record.height;
    const uint8_t* pixels = file.Span(record.pixelOffset, pixelBytes + mdl::kPaletteSize);
    if (!pixels) return false;
    if (!ConvertMdlTexture(record, pixels, pixels + pixelBytes)) return false;
  }
  return true;
}
