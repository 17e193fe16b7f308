// Materials of the editor chunk: one .x Material template each, written
// where the chunk stands.
#include <cstdio>
#include <cstring>

#include "threeds_chunk_loop.h"
#include "threeds_handlers.h"
#include "threeds_reader_state.h"

namespace {

// Values a material chunk does not set stay empty or zero.
struct MaterialEntry {
  char name[kThreedsNameBytes] = "";
  float diffuse[3] = {0, 0, 0};
  float specular[3] = {0, 0, 0};
  float shininess = 0;
  char textureFileName[kThreedsNameBytes] = "";
};

void TakeColor(ThreedsReaderState& reader, float (&out)[3]) {
  const float* color = reader.LastColor;
  out[0] = color[0];
  out[1] = color[1];
  out[2] = color[2];
}

}  // namespace

uint32_t ReadMaterialName(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  if (ReadChunkName(reader) == -1) std::printf(">>>>* No Material name found\n");
  return EndChunk(reader, chunk);
}

uint32_t ReadMaterialEntry(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  MaterialEntry entry;
  RunChunkLoop(reader, ChunkLoopKind::kSkip, chunk, [&](uint16_t id) -> int64_t {
    uint32_t length;
    switch (id) {
      case 0xA000:
        length = ReadMaterialName(reader);
        std::memcpy(entry.name, reader.CurrentName, sizeof entry.name);
        return length;
      case 0xA020:
        length = ReadColorChunk(reader);
        TakeColor(reader, entry.diffuse);
        return length;
      case 0xA030:
        length = ReadColorChunk(reader);
        TakeColor(reader, entry.specular);
        return length;
      case 0xA040:
        length = ReadPercentage(reader);
        entry.shininess = reader.LastPercent;
        return length;
      case 0xA200: {
        // Only the map's own file name chunk names the texture; a map
        // without one leaves the name empty rather than taking whatever
        // name was read last.
        char saved[kThreedsNameBytes];
        std::memcpy(saved, reader.CurrentName, sizeof saved);
        reader.CurrentName[0] = '\0';
        length = ReadTextureMap(reader);
        std::memcpy(entry.textureFileName, reader.CurrentName, sizeof entry.textureFileName);
        std::memcpy(reader.CurrentName, saved, sizeof saved);
        return length;
      }
      default:
        return kChunkNotListed;
    }
  });
  reader.Text().WriteXMaterial(entry.name, entry.diffuse[0], entry.diffuse[1], entry.diffuse[2], 1.0f, entry.shininess,
                        entry.specular[0], entry.specular[1], entry.specular[2], 0, 0, 0, entry.textureFileName);
  return EndChunk(reader, chunk);
}
