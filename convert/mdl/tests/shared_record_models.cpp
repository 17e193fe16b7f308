/*
 * Builds test models whose records point at shared data: many meshes whose command offsets all
 * name the first mesh's strip, and many texture records, appended at the file's end, that copy one
 * of a few records and so share its pixel block. Both start from SimpleModel(3), build it with a
 * Layout to learn where its tables sit, and then patch the built bytes in place with PutInt32.
 */
#include "shared_record_models.h"

#include <cstdio>
#include <string>

#include "mdl_writer.h"

namespace mdl_test {

// The first mesh gets a strip cycling over vertices 0, 1, 2, and the rest are empty meshes. After
// the build, the field 4 bytes into each later 20-byte mesh record is overwritten with the first
// mesh's command offset; for example, mesh 3's field lies at layout.meshes + 64.
std::vector<uint8_t> MeshesOnOneStrip(int meshCount, int stripVertices) {
  Model model = SimpleModel(3);
  std::vector<CommandVertex> strip;
  for (int i = 0; i < stripVertices; ++i) strip.push_back({static_cast<int16_t>(i % 3)});
  Mesh shared;
  shared.Strip(strip).End();
  model.meshes.assign(static_cast<size_t>(meshCount), Mesh().End());
  model.meshes[0] = shared;
  Layout layout;
  std::vector<uint8_t> bytes = model.Build(&layout);
  for (int m = 1; m < meshCount; ++m) {
    PutInt32(bytes, layout.meshes + 20 * int64_t{m} + 4, static_cast<int32_t>(layout.commands[0]));
  }
  return bytes;
}

std::vector<uint8_t> TexturesOnOnePixelBlock(int textureCount, int side) {
  return TexturesOnPixelBlocks(textureCount, side, 1);
}

// Each block is a texture of its own, built with its own pixels. The added records are copied from
// those built records, so record i keeps everything in record i % blockCount except its name.
std::vector<uint8_t> TexturesOnPixelBlocks(int textureCount, int side, int blockCount) {
  Model model = SimpleModel(3);
  for (int b = 0; b < blockCount; ++b) {
    Texture texture;
    texture.name = "t" + std::to_string(b) + ".bmp";
    texture.width = side;
    texture.height = side;
    model.textures.push_back(texture);
  }
  model.skins = {0};
  Layout layout;
  std::vector<uint8_t> bytes = model.Build(&layout);
  // This is the file size before anything is appended, so it is the offset where the first added
  // record lands.
  const int64_t table = static_cast<int64_t>(bytes.size());
  for (int i = 0; i < textureCount; ++i) {
    const auto block = bytes.begin() + layout.textures + 80 * int64_t{i % blockCount};
    std::vector<uint8_t> record(block, block + 80);
    // A limit of 64 writes at most 63 characters and a terminator, so the new name stays within
    // the record's first 64 bytes.
    std::snprintf(reinterpret_cast<char*>(record.data()), 64, "t%d.bmp", i);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  // The header fields at 180 and 184 are set to the added records' count and their table's offset,
  // in place of the built table.
  PutInt32(bytes, 180, textureCount);
  PutInt32(bytes, 184, static_cast<int32_t>(table));
  return bytes;
}

}  // namespace mdl_test
