// Lights, cameras, viewports and the keyframer chunks inside objects: read
// for the trace only; they leave nothing in the .x text.
#include <cstdio>

#include "threeds_chunk_loop.h"
#include "threeds_handlers.h"
#include "threeds_reader_state.h"

namespace {

constexpr int kViewportTypeCount = 11;
// Indexed by the viewport type word: type 4 prints "Right", and types 11 and above print
// kUnknownViewportType.
constexpr const char* kViewportTypeNames[kViewportTypeCount] = {
    "Bogus", "Top", "Bottom", "Left", "Right", "Front", "Back", "User", "Camera", "Light", "Disabled"};
constexpr const char* kUnknownViewportType = "Unknown";
constexpr uint16_t kViewportCameraType = 8;
// 2 bytes of id, 4 of length, then 8 floats of 4 bytes each: 6 + 32 = 38.
constexpr uint32_t kPlainCameraChunkBytes = 38;
// Keyframer chunks inside an object may hold segments inside segments; a
// file cannot make the reader recurse deeper than this.
constexpr int kMaxNestedKeyframerDepth = 64;

// Static, so it is shared by every nested call in every conversion; each call that raises it
// lowers it again after its loop.
int nestedKeyframerDepth = 0;

double Wide(float value) { return static_cast<double>(value); }

uint32_t ReadChunkByte(ThreedsReaderState& reader, int* byte) {
  ChunkSpan chunk = BeginChunk(reader);
  *byte = Read3dsByte(reader) & 0xFF;
  return EndChunk(reader, chunk);
}

void ReadViewportCameraName(ThreedsReaderState& reader) {
  // Skips 12 words (24 bytes) before the name; the name keeps at most 11 characters.
  for (int i = 0; i < 12; ++i) Read3dsWord(reader);
  if (ReadObjectName(reader) == -1) std::printf(">>>>* No Camera name found\n");
}

}  // namespace

uint32_t ReadLight(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  // The sub-chunk loop starts after these three floats, 12 bytes into the body.
  float x = Read3dsFloat(reader);
  float y = Read3dsFloat(reader);
  float z = Read3dsFloat(reader);
  std::printf("     Found light at coordinates: X: %5.2f, Y: %5.2f,Z: %5.2f\n", Wide(x), Wide(y), Wide(z));
  RunChunkLoop(reader, ChunkLoopKind::kWordScan, chunk, [&](uint16_t id) -> int64_t {
    switch (id) {
      case 0x0010:
        std::printf(">>>>> Found Color def (RGB) chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadColorFloat(reader);
      case 0x0011:
        std::printf(">>>>> Found Color def (24bit) chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadColor24(reader);
      case 0x4610:
        // This line has always carried the number 4610, not the chunk id,
        // so it reads "1202".
        std::printf(">>>>> Light is SpotLight: %0X\n", 4610u);
        return ReadSpotlight(reader);
      case 0x4620: {
        std::printf(">>>>> Light is (on/off) chunk: %0X\n", static_cast<unsigned>(id));
        int byte = 0;
        // The on/off byte counts as on only when it is exactly 1; any other value traces as off.
        uint32_t length = ReadChunkByte(reader, &byte);
        std::printf(byte == 1 ? "      Light is on\n" : "      Light is off\n");
        return length;
      }
      case 0x465A:
        std::printf(">>>>> Found Light unknown chunk id of %0X\n", static_cast<unsigned>(id));
        return SkipChunk(reader);
      default:
        return kChunkNotListed;
    }
  });
  return EndChunk(reader, chunk);
}

uint32_t ReadSpotlight(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  float targetX = Read3dsFloat(reader);
  float targetY = Read3dsFloat(reader);
  float targetZ = Read3dsFloat(reader);
  float hotspot = Read3dsFloat(reader);
  float falloff = Read3dsFloat(reader);
  std::printf("      The target of the spot is at: X:%5.2f Y:%5.2f Y:%5.2f\n", Wide(targetX), Wide(targetY),
              Wide(targetZ));
  std::printf("      The hotspot of this light is : %5.2f\n", Wide(hotspot));
  std::printf("      The falloff of this light is : %5.2f\n", Wide(falloff));
  return EndChunk(reader, chunk);
}

uint32_t ReadCamera(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  float value[8];
  // Eight floats in order: position (0 to 2), focus point (3 to 5), rotation (6) and lens (7).
  for (float& v : value) v = Read3dsFloat(reader);
  std::printf("     Found Camera viewpoint at coordinates: X: %5.2f, Y: %5.2f,Z: %5.2f\n", Wide(value[0]),
              Wide(value[1]), Wide(value[2]));
  std::printf("     Found Camera focus coors at coordinates: X: %5.2f, Y: %5.2f,Z: %5.2f\n", Wide(value[3]),
              Wide(value[4]), Wide(value[5]));
  std::printf("     Rotation of camera is:  %5.4f\n", Wide(value[6]));
  std::printf("     Lens in used camera is: %5.4fmm\n", Wide(value[7]));
  // Any length other than 38 means data after the floats. Each test below reads a word as a
  // candidate id whether or not it matches, and EndChunk seeks to the chunk's end in any case.
  if (chunk.length != kPlainCameraChunkBytes) {
    std::printf("     **** found extra cam chunks ****\n");
    if (Read3dsWord(reader) == 0x4710) {
      std::printf("     **** Found cam 1 type ch ****\n");
      SkipChunk(reader);
    }
    if (Read3dsWord(reader) == 0x4720) {
      std::printf("     **** Found cam 2 type ch ****\n");
      SkipChunk(reader);
    }
  }
  return EndChunk(reader, chunk);
}

uint32_t ReadViewportLayout(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  RunChunkLoop(reader, 
      ChunkLoopKind::kWordScan, chunk,
      [&](uint16_t id) -> int64_t {
        switch (id) {
          case 0x7011:
            std::printf(">>>> Found Viewport2 (bogus) chunk id of %0X\n", static_cast<unsigned>(id));
            return SkipChunk(reader);
          case 0x7012:
            std::printf(">>>> Found Viewport1 chunk id of %0X\n", static_cast<unsigned>(id));
            return ReadViewportData(reader);
          case 0x7020:
            std::printf(">>>> Found Viewport chunk id of %0X\n", static_cast<unsigned>(id));
            return ReadViewportData(reader);
          default:
            return kChunkNotListed;
        }
      },
      [&] { return reader.ViewportCount > 3; });
  return EndChunk(reader, chunk);
}

uint32_t ReadViewportData(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  // A uint8_t, so the count wraps from 255 back to 0.
  reader.ViewportCount = static_cast<uint8_t>(reader.ViewportCount + 1);
  uint16_t flags = Read3dsWord(reader);
  // Only the exact flag values 3 and 5 are traced; other values are read and ignored.
  if (flags == 3) std::printf("<Snap> active in viewport\n");
  if (flags == 5) std::printf("<Grid> active in viewport\n");
  // Five words (10 bytes) are passed over to reach the type word.
  for (int i = 0; i < 5; ++i) Read3dsWord(reader);
  uint16_t type = Read3dsWord(reader);
  // Types 0 and 0xFFFF are followed by a camera name and traced as type 8, "Camera".
  if (type == 0 || type == 0xFFFF) {
    ReadViewportCameraName(reader);
    type = kViewportCameraType;
  }
  const char* typeName = type < kViewportTypeCount ? kViewportTypeNames[type] : kUnknownViewportType;
  std::printf("Reading [%s] information with id:%d\n", typeName, static_cast<int>(type));
  return EndChunk(reader, chunk);
}

uint32_t ReadNestedKeyframer(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  // Past 64 levels, the chunk is not looked into: EndChunk skips it whole.
  if (nestedKeyframerDepth < kMaxNestedKeyframerDepth) {
    ++nestedKeyframerDepth;
    RunChunkLoop(reader, ChunkLoopKind::kWordScan, chunk, [&](uint16_t id) -> int64_t {
      switch (id) {
        case 0xB002:
        case 0xB009:
        case 0xB00A:
          return SkipChunk(reader);
        case 0xB008:
          // A nested segment recurses here, raising the depth counter.
          return ReadNestedKeyframer(reader);
        default:
          return kChunkNotListed;
      }
    });
    // Lowered after the loop, so sibling segments at one level all see the same depth.
    --nestedKeyframerDepth;
  }
  return EndChunk(reader, chunk);
}

uint32_t ReadKeyframerSegment(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  // Two dwords are read and dropped; EndChunk seeks past anything else in the chunk.
  Read3dsDword(reader);
  Read3dsDword(reader);
  return EndChunk(reader, chunk);
}
