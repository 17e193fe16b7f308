// Names, colours and percentages, read by several chunk handlers.
#include <cstdio>
#include <cstring>

#include "threeds_chunk_loop.h"
#include "threeds_handlers.h"
#include "threeds_reader_state.h"

namespace {

constexpr char kDefaultName[] = "Default name";
constexpr size_t kObjectNameKept = 11;
constexpr float kByteToUnit = 0.003921569f;  // nearest single to 1 / 255

// Reads a NUL-terminated name into CurrentName, keeping at most keep
// characters with blanks as "_"; the rest of the name up to its NUL is
// consumed within the chunk, so it is never taken for sub-chunk ids.
int ReadName(size_t keep, const char* trace) {
  ThreedsReaderState& reader = Reader();
  std::snprintf(reader.CurrentName, sizeof reader.CurrentName, "%s", kDefaultName);
  int c = Read3dsByte();
  if (c == 0 || c == EOF) return -1;
  size_t length = 0;
  while (c != 0 && c != EOF) {
    if (length < keep) reader.CurrentName[length++] = c == ' ' ? '_' : static_cast<char>(c);
    if (BytesLeftInChunk() == 0) break;
    c = Read3dsByte();
  }
  reader.CurrentName[length] = '\0';
  std::printf(trace, reader.CurrentName);
  return 0;
}

}  // namespace

int ReadObjectName() { return ReadName(kObjectNameKept, "     Found name : %s\n"); }

int ReadChunkName() { return ReadName(kThreedsNameBytes - 1, "Found name : %s\n"); }

uint32_t ReadNameChunk() {
  ChunkSpan chunk = BeginChunk();
  ReadChunkName();
  return EndChunk(chunk);
}

uint32_t ReadColorFloat() {
  ChunkSpan chunk = BeginChunk();
  float red = Read3dsFloat();
  float green = Read3dsFloat();
  float blue = Read3dsFloat();
  std::printf("     Found Color (RGB) def of: R:%5.2f,G:%5.2f,B:%5.2f\n", static_cast<double>(red),
              static_cast<double>(green), static_cast<double>(blue));
  float* color = Reader().LastColor;
  color[0] = red;
  color[1] = green;
  color[2] = blue;
  return EndChunk(chunk);
}

uint32_t ReadColor24() {
  ChunkSpan chunk = BeginChunk();
  int red = Read3dsByte() & 0xFF;
  int green = Read3dsByte() & 0xFF;
  int blue = Read3dsByte() & 0xFF;
  std::printf("     Found Color (24bit) def of: R:%d,G:%d,B:%d\n", red, green, blue);
  float* color = Reader().LastColor;
  color[0] = static_cast<float>(red) * kByteToUnit;
  color[1] = static_cast<float>(green) * kByteToUnit;
  color[2] = static_cast<float>(blue) * kByteToUnit;
  return EndChunk(chunk);
}

uint32_t ReadPercentInt() {
  ChunkSpan chunk = BeginChunk();
  Reader().LastPercent = static_cast<float>(Read3dsWord());
  return EndChunk(chunk);
}

uint32_t ReadPercentFloat() {
  ChunkSpan chunk = BeginChunk();
  Reader().LastPercent = Read3dsFloat();
  return EndChunk(chunk);
}

namespace {

// The colour sub-chunks, with the trace prefix of the chunk that holds them.
uint32_t ReadColorChunkWith(const char* floatTrace, const char* byteTrace) {
  ChunkSpan chunk = BeginChunk();
  RunChunkLoop(ChunkLoopKind::kWordScan, chunk, [&](uint16_t id) -> int64_t {
    switch (id) {
      case 0x0010:
        std::printf(floatTrace, static_cast<unsigned>(id));
        return ReadColorFloat();
      case 0x0011:
        std::printf(byteTrace, static_cast<unsigned>(id));
        return ReadColor24();
      default:
        return kChunkNotListed;
    }
  });
  return EndChunk(chunk);
}

}  // namespace

uint32_t ReadColorChunk() {
  return ReadColorChunkWith(">>>> Found Color def (RGB) chunk id of %0X\n",
                            ">>>> Found Color def (24bit) chunk id of %0X\n");
}

uint32_t ReadBackgroundColor() {
  return ReadColorChunkWith(">> Found Color def (RGB) chunk id of %0X\n",
                            ">> Found Color def (24bit) chunk id of %0X\n");
}

uint32_t ReadPercentage() {
  ChunkSpan chunk = BeginChunk();
  RunChunkLoop(ChunkLoopKind::kWordScan, chunk, [](uint16_t id) -> int64_t {
    switch (id) {
      case 0x0030: return ReadPercentInt();
      case 0x0031: return ReadPercentFloat();
      default: return kChunkNotListed;
    }
  });
  return EndChunk(chunk);
}

uint32_t ReadTextureMap() {
  ChunkSpan chunk = BeginChunk();
  RunChunkLoop(ChunkLoopKind::kSkip, chunk, [](uint16_t id) -> int64_t {
    switch (id) {
      case 0x0030: return ReadPercentInt();
      case 0x0031: return ReadPercentFloat();
      case 0xA300: return ReadNameChunk();
      default: return kChunkNotListed;
    }
  });
  return EndChunk(chunk);
}
