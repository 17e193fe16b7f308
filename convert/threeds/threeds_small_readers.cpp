// Names, colours and percentages, read by several chunk handlers.
#include <cstdio>
#include <cstring>

#include "threeds_chunk_loop.h"
#include "threeds_handlers.h"
#include "threeds_reader_state.h"

namespace {

// Left in CurrentName when a name is empty, so a handler that reads on still sees a name.
constexpr char kDefaultName[] = "Default name";
constexpr size_t kObjectNameKept = 11;
// Scales a 0 to 255 channel to about 0 to 1: 128 gives about 0.502, and 255 gives 1.0 within a
// float's rounding.
constexpr float kByteToUnit = 0.003921569f;  // nearest single to 1 / 255

// Reads a NUL-terminated name into CurrentName, keeping at most keep
// characters with blanks as "_"; the rest of the name up to its NUL is
// consumed within the chunk, so it is never taken for sub-chunk ids.
int ReadName(ThreedsReaderState& reader, size_t keep, const char* trace) {
  // The default is written first, so an empty name (first byte NUL or end-of-file) returns -1 with
  // the default in place.
  std::snprintf(reader.CurrentName, sizeof reader.CurrentName, "%s", kDefaultName);
  int c = Read3dsByte(reader);
  if (c == 0 || c == EOF) return -1;
  size_t length = 0;
  while (c != 0 && c != EOF) {
    // Characters past keep are read but dropped, so the NUL written below always falls inside the
    // 256-byte buffer; "My Box" is stored as "My_Box".
    if (length < keep) reader.CurrentName[length++] = c == ' ' ? '_' : static_cast<char>(c);
    // A name with no NUL before its chunk's end stops there, so the loop reads nothing beyond the
    // chunk.
    if (BytesLeftInChunk(reader) == 0) break;
    c = Read3dsByte(reader);
  }
  reader.CurrentName[length] = '\0';
  std::printf(trace, reader.CurrentName);
  return 0;
}

}  // namespace

int ReadObjectName(ThreedsReaderState& reader) { return ReadName(reader, kObjectNameKept, "     Found name : %s\n"); }

// 255 characters plus the NUL fill CurrentName exactly.
int ReadChunkName(ThreedsReaderState& reader) { return ReadName(reader, kThreedsNameBytes - 1, "Found name : %s\n"); }

uint32_t ReadNameChunk(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  // A missing name is not an error here: EndChunk seeks behind the chunk in either case.
  ReadChunkName(reader);
  return EndChunk(reader, chunk);
}

uint32_t ReadColorFloat(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  float red = Read3dsFloat(reader);
  float green = Read3dsFloat(reader);
  float blue = Read3dsFloat(reader);
  std::printf("     Found Color (RGB) def of: R:%5.2f,G:%5.2f,B:%5.2f\n", static_cast<double>(red),
              static_cast<double>(green), static_cast<double>(blue));
  // LastColor is carried to the next conversion, so the last colour read anywhere in a file
  // outlives it.
  float* color = reader.LastColor;
  color[0] = red;
  color[1] = green;
  color[2] = blue;
  return EndChunk(reader, chunk);
}

uint32_t ReadColor24(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  // Masking turns an end-of-file read (-1) into 255, so a cut-short chunk reads as a full channel.
  int red = Read3dsByte(reader) & 0xFF;
  int green = Read3dsByte(reader) & 0xFF;
  int blue = Read3dsByte(reader) & 0xFF;
  std::printf("     Found Color (24bit) def of: R:%d,G:%d,B:%d\n", red, green, blue);
  float* color = reader.LastColor;
  color[0] = static_cast<float>(red) * kByteToUnit;
  color[1] = static_cast<float>(green) * kByteToUnit;
  color[2] = static_cast<float>(blue) * kByteToUnit;
  return EndChunk(reader, chunk);
}

uint32_t ReadPercentInt(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  // Whole-number and float percentages are stored on one scale, unscaled: a word of 50 and a float
  // of 50.0 both give 50.
  reader.LastPercent = static_cast<float>(Read3dsWord(reader));
  return EndChunk(reader, chunk);
}

uint32_t ReadPercentFloat(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  reader.LastPercent = Read3dsFloat(reader);
  return EndChunk(reader, chunk);
}

namespace {

// The colour sub-chunks, with the trace prefix of the chunk that holds them.
uint32_t ReadColorChunkWith(ThreedsReaderState& reader, const char* floatTrace, const char* byteTrace) {
  ChunkSpan chunk = BeginChunk(reader);
  // Only the float and 24-bit colour ids are handled; any other id goes back to the loop as not
  // listed.
  RunChunkLoop(reader, ChunkLoopKind::kWordScan, chunk, [&](uint16_t id) -> int64_t {
    switch (id) {
      case 0x0010:
        std::printf(floatTrace, static_cast<unsigned>(id));
        return ReadColorFloat(reader);
      case 0x0011:
        std::printf(byteTrace, static_cast<unsigned>(id));
        return ReadColor24(reader);
      default:
        return kChunkNotListed;
    }
  });
  return EndChunk(reader, chunk);
}

}  // namespace

uint32_t ReadColorChunk(ThreedsReaderState& reader) {
  // Same reader as ReadBackgroundColor; only the trace prefixes differ.
  return ReadColorChunkWith(reader, ">>>> Found Color def (RGB) chunk id of %0X\n",
                            ">>>> Found Color def (24bit) chunk id of %0X\n");
}

uint32_t ReadBackgroundColor(ThreedsReaderState& reader) {
  return ReadColorChunkWith(reader, ">> Found Color def (RGB) chunk id of %0X\n",
                            ">> Found Color def (24bit) chunk id of %0X\n");
}

uint32_t ReadPercentage(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  RunChunkLoop(reader, ChunkLoopKind::kWordScan, chunk, [&](uint16_t id) -> int64_t {
    switch (id) {
      case 0x0030: return ReadPercentInt(reader);
      case 0x0031: return ReadPercentFloat(reader);
      default: return kChunkNotListed;
    }
  });
  return EndChunk(reader, chunk);
}

uint32_t ReadTextureMap(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  // Unlike the colour and percentage readers, this one runs the loop as kSkip; it keeps the
  // percentage and the map name, which goes into CurrentName.
  RunChunkLoop(reader, ChunkLoopKind::kSkip, chunk, [&](uint16_t id) -> int64_t {
    switch (id) {
      case 0x0030: return ReadPercentInt(reader);
      case 0x0031: return ReadPercentFloat(reader);
      case 0xA300: return ReadNameChunk(reader);
      default: return kChunkNotListed;
    }
  });
  return EndChunk(reader, chunk);
}
