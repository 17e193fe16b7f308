// The blocks of the shared 3DS scenes against what was reviewed: the chain
// writes them with convert/core's writer and every other test reads them
// with convert/core's reader, so a fault the two share would go unseen. Each
// block's size and checksum, and fields read here straight from its bytes
// (records of code, length and payload after the 24-byte header), were
// checked once by hand against the scene's dump.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orvek_host_run.h"

namespace {

namespace fs = std::filesystem;

uint64_t Fnv1a64(const std::vector<unsigned char>& bytes) {
  uint64_t hash = 14695981039346656037u;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211u;
  return hash;
}

// What the test reads from a block by itself.
struct BlockFields {
  std::string rootFrameName;
  int frames = 0;         // frame name records
  uint32_t vertices = 0;  // the meshes' vertex counts, summed
  int animations = 0;     // animation name records
  bool wellFormed = true;
};

uint32_t DwordAt(const std::vector<unsigned char>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// Records that hold records: the root frame, a frame's child and sibling,
// the animation set and its first animation's chain.
bool HoldsRecords(uint32_t code) {
  return code == 1 || code == 2 || code == 104 || code == 105 || code == 203 || code == 220;
}

// A mesh's vertex count, among the records of four bytes before its
// vertices (the records after them are laid out by their codes).
uint32_t MeshVertexCount(const std::vector<unsigned char>& bytes, size_t at, size_t end, bool& wellFormed) {
  while (end - at >= 8) {
    const uint32_t code = DwordAt(bytes, at);
    const uint32_t length = DwordAt(bytes, at + 4);
    if (code == 115 || length != 4 || end - at - 8 < 4) break;
    if (code == 113) return DwordAt(bytes, at + 8);
    at += 12;
  }
  wellFormed = false;
  return 0;
}

void ReadRecords(const std::vector<unsigned char>& bytes, size_t at, size_t end, BlockFields& fields) {
  while (at < end) {
    if (end - at < 8) {
      fields.wellFormed = false;
      return;
    }
    const uint32_t code = DwordAt(bytes, at);
    const uint32_t length = DwordAt(bytes, at + 4);
    at += 8;
    if (length > end - at) {
      fields.wellFormed = false;
      return;
    }
    if (HoldsRecords(code)) {
      ReadRecords(bytes, at, at + length, fields);
    } else if (code == 101 && length >= 4) {
      const uint32_t nameBytes = DwordAt(bytes, at);
      if (fields.frames++ == 0 && nameBytes <= length - 4) {
        fields.rootFrameName.assign(reinterpret_cast<const char*>(bytes.data() + at + 4), nameBytes);
      }
    } else if (code == 103 && length > 8) {
      fields.vertices += MeshVertexCount(bytes, at, at + length, fields.wellFormed);
    } else if (code == 211) {
      ++fields.animations;
    }
    at += length;
  }
}

BlockFields ReadFields(const std::vector<unsigned char>& bytes) {
  BlockFields fields;
  if (bytes.size() < 24 || DwordAt(bytes, 0) != 8 || std::memcmp(bytes.data() + 4, "MAGICKVX", 8) != 0) {
    fields.wellFormed = false;
    return fields;
  }
  ReadRecords(bytes, 24, bytes.size(), fields);
  return fields;
}

struct Reviewed {
  const char* file;
  size_t bytes;
  uint64_t checksum;
  const char* rootFrameName;
  int frames;
  uint32_t vertices;
  int animations;
};

const Reviewed kReviewed[] = {
    {"CameraRollAnim.3ds", 1859, 0xc3069d2241a565a4u, "Box01", 2, 24, 1},
    {"CameraRollAnimWithChildObject.3ds", 6784, 0x499ff06aad24da91u, "Box01", 3, 48, 2},
    {"RotatingCube.3DS", 5279, 0x515fed67c905fff1u, "Box01", 1, 24, 1},
    {"TargetCameraAnim.3ds", 1859, 0xc3069d2241a565a4u, "Box01", 2, 24, 1},
    {"cube_with_diffuse_texture.3DS", 1981, 0x07b2437f00105fe5u, "Quader01", 1, 24, 1},
    {"cubes_with_alpha.3DS", 8844, 0xf3969897307e0757u, "Quader01", 5, 120, 5},
    {"fels.3ds", 79113, 0x79eab9c30d2f1d00u, "Default", 1, 2304, 0},
    {"gl117_cannon1.3ds", 1108, 0x872c9a7d78241029u, "Ebene02", 1, 4, 1},
    {"gl117_gl-14.3ds", 137557, 0xc69e8f63a57c5ad8u, "pCylinder2", 23, 3393, 23},
    {"qglviewer_gear.3DS", 140704, 0x6a409c5d7e65ec9cu, "Tube01", 1, 3827, 1},
    {"s3d_cube.3ds", 1615, 0xfcc5284e56782ec9u, "cube1", 1, 24, 0},
    {"test1.3ds", 17488, 0xb1e1a790d229522au, "Box01", 9, 220, 9},
    {"testFormatDetection_noext", 138148, 0x93bb22332888980au, "NoName1", 5, 3956, 1},
};

TEST(ReviewedBlocks, SharedScenesGiveTheReviewedBlocks) {
  const fs::path scenes = fs::path(ORVEK_TESTDATA_DIR) / "3ds";
  if (!fs::is_directory(scenes)) GTEST_SKIP() << "no shared 3DS scenes at " << scenes;
  const ScratchFolder scratch("calbrin_reviewed");
  const fs::path& folder = scratch.Folder();
  const std::string converter = std::string(ORVEK_BIN_DIR) + "/Calbrin.dll";
  for (const Reviewed& scene : kReviewed) {
    SCOPED_TRACE(scene.file);
    const fs::path out = folder / "out.kvx";
    const HostRun run = RunOrvekHost("convert " + converter + " '" + (scenes / scene.file).string() + "' '" +
                                     out.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(out, std::ios::binary);
    const std::vector<unsigned char> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const BlockFields fields = ReadFields(block);
    EXPECT_TRUE(fields.wellFormed);
    EXPECT_EQ(block.size(), scene.bytes);
    EXPECT_EQ(Fnv1a64(block), scene.checksum);
    EXPECT_EQ(fields.rootFrameName, scene.rootFrameName);
    EXPECT_EQ(fields.frames, scene.frames);
    EXPECT_EQ(fields.vertices, scene.vertices);
    EXPECT_EQ(fields.animations, scene.animations);
  }
}

}  // namespace
