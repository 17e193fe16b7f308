/*
 * Tests the MD3 part reader through HeldPart, which reads a fixture model, raw bytes or a file
 * into an Md3Part. It reports kRead, kNotRead for data that is no part, or kRefused for a part
 * that cannot be held. A part that is read keeps its header as stored and its tags frame-major
 * with quaternion rotations. Each surface holds one scaled position array per frame, along with
 * its triangles, texture coordinates and shader base names. Surfaces are found one after another
 * through each surface's end offset, not through the header's block offsets, and a failed read
 * leaves the part empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "md3_shader_name.h"
#include "md3_test_support.h"

namespace {

using namespace md3_test;

TEST(Md3PartReader, ReadsHeaderTagsAndSurfaceArrays) {
  // The fixture arguments are the frame count, the tag count and the surfaces; each surface gets a
  // name, a vertex count and a frame count, as the counts checked below show.
  Md3FixtureModel model = MakeFixtureModel(2, 1, {MakeFixtureSurface("l_legs", 4, 2)});
  model.surfaces[0].triangles = {{0, 1, 2}, {3, 2, 1}};
  HeldPart held;
  ASSERT_EQ(held.Read(model), Md3ReadResult::kRead);
  const Md3Part& part = held.part;

  const std::vector<unsigned char> bytes = WriteMd3(model);
  EXPECT_EQ(std::memcmp(part.header, bytes.data(), kMd3HeaderBytes), 0) << "header copied as stored";
  EXPECT_EQ(Md3FrameCount(part), 2u);
  EXPECT_EQ(Md3TagCount(part), 1u);
  ASSERT_EQ(part.surfaceCount, 1u);

  const Md3Surface& s = part.surfaces[0];
  char name[kMd3NameBytes + 1];
  Md3SurfaceName(s, name);
  EXPECT_STREQ(name, "l_legs");
  EXPECT_EQ(Md3SurfaceVertexCount(s), 4u);
  EXPECT_EQ(Md3SurfaceTriangleCount(s), 2u);
  ASSERT_EQ(s.framePositionCount, 2u);
  // Frame 1, vertex 3: stored (64 * 4, 64 * 9, -64).
  EXPECT_EQ(s.framePositions[1][9], 4.0f);
  EXPECT_EQ(s.framePositions[1][10], 9.0f);
  EXPECT_EQ(s.framePositions[1][11], -1.0f);
  // Frame 0 of the same vertex has a third coordinate of 0, so each frame keeps its own position
  // array, three floats per vertex.
  EXPECT_EQ(s.framePositions[0][11], 0.0f);
  const int32_t triangles[] = {0, 1, 2, 3, 2, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.triangles[i], triangles[i]) << i;
  // Indices 6 and 7 hold the coordinate pair of vertex 3.
  EXPECT_EQ(s.textureCoordinates[6], 3 / 8.0f);
  EXPECT_EQ(s.textureCoordinates[7], 1 - 3 / 8.0f);
  // The shader the fixture gives by default is reduced to its base name, skin.tga.
  EXPECT_STREQ(s.shaderNames[0], "skin.tga");
}

// Each stored value is divided by 64: 96 gives 1.5, -1 gives -0.015625 and the largest value,
// 32767, gives 511.984375.
TEST(Md3PartReader, ScalesStoredCoordinatesBySixtyFourths) {
  struct Case {
    int16_t stored;
    float expected;
  } cases[] = {{64, 1.0f}, {-32768, -512.0f}, {32767, 511.984375f}, {0, 0.0f}, {-1, -0.015625f}, {96, 1.5f}};
  Md3FixtureSurface surface = MakeFixtureSurface("s", 0, 1);
  for (const Case& c : cases) {
    // Each case adds one vertex whose second coordinate is the negated value and whose third is
    // zero; 0xFFFF fills the packed normal.
    surface.frames[0].push_back(Md3FixtureVertex{c.stored, static_cast<int16_t>(-c.stored), 0, 0xFFFF});
    // One texture coordinate per added vertex keeps the per-vertex arrays the same length.
    surface.texCoords.push_back({0, 0});
  }
  HeldPart held;
  ASSERT_EQ(held.Read(MakeFixtureModel(1, 0, {surface})), Md3ReadResult::kRead);
  const float* positions = held.part.surfaces[0].framePositions[0];
  for (size_t v = 0; v < std::size(cases); ++v) {
    SCOPED_TRACE(cases[v].stored);
    EXPECT_EQ(positions[v * 3], cases[v].expected);
    EXPECT_EQ(positions[v * 3 + 2], 0.0f) << "the packed normal is not read";
  }
}

// The base name is what follows the last '/' or '\\' of the field. With no separator it is empty.
// Bytes after the first zero byte, or past the 64-byte field, are never searched.
TEST(Md3PartReader, KeepsTheBaseNameOfEachShader) {
  struct Case {
    std::string field;
    const char* base;
  } cases[] = {
      {"models/players/x/red.tga", "red.tga"},
      {"models\\players\\x\\red.tga", "red.tga"},
      {"red.tga", ""},
      {"/red.tga", ""},
      {"a/", ""},
      {"ab/c", "c"},
      {std::string("x/red.tga\0/trail/after.tga", 25), "red.tga"},
      {std::string(60, 'a') + "/abc", "abc"},  // fills the 64-byte field without a zero byte
      {"", ""},
  };
  // The empty fourth argument gives the surface no shader of its own, so the shader count equals
  // the number of cases.
  Md3FixtureSurface surface = MakeFixtureSurface("s", 3, 1, "");
  for (const Case& c : cases) {
    surface.shaders.push_back(c.field);
    surface.shaderIndices.push_back(0x2F2F2F2F);  // "////": never part of a name
  }
  HeldPart held;
  ASSERT_EQ(held.Read(MakeFixtureModel(1, 0, {surface})), Md3ReadResult::kRead);
  ASSERT_EQ(Md3SurfaceShaderCount(held.part.surfaces[0]), std::size(cases));
  for (size_t j = 0; j < std::size(cases); ++j) {
    SCOPED_TRACE(j);
    EXPECT_STREQ(held.part.surfaces[0].shaderNames[j], cases[j].base);
  }
}

// With the slash at index 10, the base runs from index 11 to the field's end, kMd3NameBytes - 11
// bytes. The 8 'z' bytes past the field are not taken.
TEST(Md3PartReader, ShaderBaseNameStopsAtTheFieldsEnd) {
  unsigned char field[kMd3NameBytes + 8];
  std::memset(field, 'z', sizeof field);
  field[10] = '/';
  char slot[kMd3ShaderSlotBytes];
  ShaderBaseName(field, slot);
  EXPECT_EQ(std::string(slot), std::string(kMd3NameBytes - 11, 'z'));
}

// Tag t of frame f sits at index f * tagCount + t, here f * 2 + t. The fixture gives each tag the
// origin (f, t, ...) and an identity axis, whose quaternion has w = 1.
TEST(Md3PartReader, StoresTagsFrameMajorWithRotationsAsQuaternions) {
  Md3FixtureModel model = MakeFixtureModel(3, 2, {});
  // Frame 2, tag 1 turns a half turn about the third axis.
  model.tags[2][1].axis = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
  model.tags[2][1].origin = {10, 20, 30};
  HeldPart held;
  ASSERT_EQ(held.Read(model), Md3ReadResult::kRead);
  for (int f = 0; f < 3; ++f) {
    for (int t = 0; t < 2; ++t) {
      const Md3Tag& tag = held.part.tags[f * 2 + t];
      EXPECT_EQ(std::string(tag.name), "tag_" + std::to_string(t));
      if (f == 2 && t == 1) continue;
      EXPECT_EQ(tag.origin[0], static_cast<float>(f));
      EXPECT_EQ(tag.origin[1], static_cast<float>(t));
      EXPECT_EQ(tag.rotation[3], 1.0f);
    }
  }
  // Index 5 is frame 2, tag 1; a half turn about the third axis gives the quaternion (0, 0, 1, 0).
  const Md3Tag& turned = held.part.tags[5];
  EXPECT_EQ(turned.origin[2], 30.0f);
  EXPECT_EQ(turned.rotation[0], 0.0f);
  EXPECT_EQ(turned.rotation[1], 0.0f);
  EXPECT_EQ(turned.rotation[2], 1.0f);
  EXPECT_EQ(turned.rotation[3], 0.0f);
}

// Bytes 92 to 107 hold the four block offsets of the standard header. Setting each one far past
// the file's end still reads, since the blocks are taken in order straight after the header.
TEST(Md3PartReader, TakesBlocksInTheStandardOrderAndIgnoresTheHeaderOffsets) {
  Md3FixtureModel model = MakeFixtureModel(2, 1, {MakeFixtureSurface("a", 3, 2), MakeFixtureSurface("b", 5, 2)});
  std::vector<unsigned char> bytes = WriteMd3(model);
  for (size_t offset = 92; offset < 108; offset += 4) PutInt32(bytes, offset, 0x7FFFFFF0);
  HeldPart held;
  ASSERT_EQ(held.Read(bytes), Md3ReadResult::kRead);
  ASSERT_EQ(held.part.surfaceCount, 2u);
  char name[kMd3NameBytes + 1];
  Md3SurfaceName(held.part.surfaces[1], name);
  EXPECT_STREQ(name, "b");
  EXPECT_EQ(Md3SurfaceVertexCount(held.part.surfaces[1]), 5u);
}

TEST(Md3PartReader, TheNextSurfaceStartsAtTheEndOffset) {
  // Padding between two surfaces, covered by the first one's end offset.
  Md3FixtureModel first = MakeFixtureModel(1, 0, {MakeFixtureSurface("a", 3, 1)});
  std::vector<unsigned char> bytes = WriteMd3(first);
  // The first surface starts after the 108-byte header and the single 56-byte frame; this model
  // has no tags.
  const size_t surfaceStart = 108 + 56;
  // end is the first surface's length as written, which is the offset of its end from its start.
  const int32_t end = static_cast<int32_t>(bytes.size() - surfaceStart);
  bytes.insert(bytes.end(), 20, 0xEE);
  // Offset 104 in the surface header is its end offset; adding the 20 padding bytes makes the next
  // surface begin after them.
  PutInt32(bytes, surfaceStart + 104, end + 20);
  Md3FixtureModel second = MakeFixtureModel(1, 0, {MakeFixtureSurface("b", 4, 1)});
  const std::vector<unsigned char> secondBytes = WriteMd3(second);
  // Only the second model's surface is appended, skipping its header and frame.
  bytes.insert(bytes.end(), secondBytes.begin() + static_cast<long>(surfaceStart), secondBytes.end());
  // Byte 84 is the header's surface count.
  PutInt32(bytes, 84, 2);

  HeldPart held;
  ASSERT_EQ(held.Read(bytes), Md3ReadResult::kRead);
  char name[kMd3NameBytes + 1];
  Md3SurfaceName(held.part.surfaces[1], name);
  EXPECT_STREQ(name, "b");
  // Vertex 3 exists only in surface "b"; its second coordinate, 9, shows the arrays were read from
  // the bytes after the padding.
  EXPECT_EQ(held.part.surfaces[1].framePositions[0][3 * 3 + 1], 9.0f);
}

// Only version 15 with the expected ident counts as a part; each case changes one of these two
// fields.
TEST(Md3PartReader, ReportsFilesThatAreNoPartAsNotRead) {
  struct Case {
    const char* what;
    uint32_t ident;
    int32_t version;
  } cases[] = {{"wrong ident", 0x4F504449 /* "IDPO" */, 15}, {"version 14", 0x33504449, 14}, {"version 16", 0x33504449, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Md3FixtureModel model = MakeFixtureModel(1, 1, {MakeFixtureSurface("a", 3, 1)});
    HeldPart held;
    // Filled first: what the part held before does not survive a file that is
    // no part.
    ASSERT_EQ(held.Read(model), Md3ReadResult::kRead);
    model.ident = c.ident;
    model.version = c.version;
    EXPECT_EQ(held.Read(model), Md3ReadResult::kNotRead);
    EXPECT_TRUE(PartIsEmpty(held.part));
  }
  HeldPart held;
  // Three bytes, or none, are too short for the ident and version and give kNotRead rather than
  // kRefused.
  EXPECT_EQ(held.Read(std::vector<unsigned char>{'I', 'D', 'P'}), Md3ReadResult::kNotRead);
  EXPECT_EQ(held.Read(std::vector<unsigned char>{}), Md3ReadResult::kNotRead);
}

TEST(Md3PartReader, ReadsFilesFromDiskAndReportsMissingOnes) {
  ScratchFolder folder;
  ASSERT_TRUE(WriteMd3File(folder.Path("lower.md3"), MakeFixtureModel(2, 1, {MakeFixtureSurface("l", 3, 2)})));
  HeldPart held;
  EXPECT_EQ(held.ReadFile(folder.Path("lower.md3")), Md3ReadResult::kRead);
  EXPECT_EQ(held.part.surfaceCount, 1u);
  // Reading into a filled part replaces what it held (the leak check sees
  // the first arrays released).
  EXPECT_EQ(held.ReadFile(folder.Path("lower.md3")), Md3ReadResult::kRead);
  EXPECT_EQ(held.part.surfaceCount, 1u);

  HeldPart missing;
  EXPECT_EQ(missing.ReadFile(folder.Path("absent.md3")), Md3ReadResult::kNotRead);
  EXPECT_EQ(missing.ReadFile(folder.Path()), Md3ReadResult::kNotRead) << "a folder is no part file";
  EXPECT_TRUE(PartIsEmpty(missing.part));
}

TEST(Md3PartReader, ReleasingAPartLeavesItEmpty) {
  HeldPart held;
  ASSERT_EQ(held.Read(MakeFixtureModel(2, 2, {MakeFixtureSurface("a", 3, 2), MakeFixtureSurface("b", 3, 2)})),
            Md3ReadResult::kRead);
  Md3Surface& s = held.part.surfaces[0];
  // DestroyMd3Surface sets each array it releases to null.
  DestroyMd3Surface(s);
  EXPECT_EQ(s.framePositions, nullptr);
  EXPECT_EQ(s.triangles, nullptr);
  EXPECT_EQ(s.textureCoordinates, nullptr);
  EXPECT_EQ(s.shaderNames, nullptr);
  // EmptyMd3Part runs over a part whose first surface was already released, so it has to accept
  // surfaces whose arrays are null.
  EmptyMd3Part(held.part);
  EXPECT_TRUE(PartIsEmpty(held.part));
}

}  // namespace
