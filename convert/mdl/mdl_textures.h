// Writing the model's textures as BMP files into the data folder.
#pragma once

#include <cstdint>

#include "mdl_bytes.h"

struct MdlTextureRecord {
  char name[65] = {};  // the stored 64 characters, always terminated
  int32_t width = 0;
  int32_t height = 0;
  int32_t pixelOffset = 0;
};

bool ReadMdlTextureRecord(const MdlBytes& file, int32_t texture, MdlTextureRecord* record);

bool ConvertMdlTexture(const MdlTextureRecord& record, const uint8_t* pixels, const uint8_t* palette);
bool LoadMdlTextures();
