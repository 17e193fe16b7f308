/*
 * Tests the reader that turns a model's command lists into strip and fan records in the shared
 * reader state. Each test copies built bytes into the held file buffer, sets fileSize, calls
 * ReadMdlStripsAndFans, and then inspects stripCount, strips, the strip vertices through
 * MdlStripVertices, and boneIndexList. TearDown resets that state so one test never sees another's
 * strips or bone list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "fixture_models.h"
#include "mdl_format.h"
#include "mdl_reader_state.h"
#include "mdl_strips.h"

namespace {

using namespace mdl_test;

class MdlStrips : public testing::Test {
 protected:
  void TearDown() override { MdlState() = MdlReaderState{}; }

  // Follows the conversion's order: the buffer and its size must be in place before the reader
  // runs.
  bool Read(const std::vector<uint8_t>& bytes) {
    MdlReaderState& state = MdlState();
    std::copy(bytes.begin(), bytes.end(), HoldMdlFileBuffer(bytes.size()));
    state.fileSize = bytes.size();
    return ReadMdlStripsAndFans();
  }
};

TEST_F(MdlStrips, StripsAndFansFollowTheirCommands) {
  ASSERT_TRUE(Read(GoodModel().Build()));
  const MdlReaderState& state = MdlState();
  // GoodModel's commands give one strip of four vertices followed by one fan of five.
  ASSERT_EQ(2, state.stripCount);
  EXPECT_EQ(mdl::kTriangleStrip, state.strips[0].primitiveType);
  EXPECT_EQ(4, state.strips[0].vertexCount);
  EXPECT_EQ(mdl::kTriangleFan, state.strips[1].primitiveType);
  EXPECT_EQ(5, state.strips[1].vertexCount);
  EXPECT_EQ(2u, state.strips.size());
  EXPECT_STREQ("skin.bmp", state.strips[0].textureName);
  EXPECT_STREQ("skin.bmp", state.strips[1].textureName);

  // Positions as stored, no normal yet; fan vertex 2 is model vertex 4.
  const MdlStripVertex& v = MdlStripVertices(state.strips[1])[2];
  // Model vertex 4's stored position is (4, 0, 2); its normal stays zero until normals are
  // computed later.
  EXPECT_EQ(4.0f, v.x);
  EXPECT_EQ(0.0f, v.y);
  EXPECT_EQ(2.0f, v.z);
  EXPECT_EQ(0.0f, v.nx);
  EXPECT_EQ(0.0f, v.ny);
  EXPECT_EQ(0.0f, v.nz);
}

TEST_F(MdlStrips, TexturePositionsDivideByTheTextureSize) {
  Model model = GoodModel();
  model.textures[0].width = 64;
  model.textures[0].height = 16;
  model.textures[0].pixels.assign(64 * 16, 0);
  // Each entry is {vertex, s, t}. With a 64 x 16 texture, 32 / 64 gives 0.5 and 4 / 16 gives 0.25,
  // while 64 and 16 give exactly 1.0.
  model.meshes = {Mesh().Strip({{0, 32, 4}, {1, 64, 16}, {2, 0, 0}}).End()};
  ASSERT_TRUE(Read(model.Build()));
  const MdlStripVertex* vertices = MdlStripVertices(MdlState().strips[0]);
  EXPECT_EQ(0.5f, vertices[0].u);
  EXPECT_EQ(0.25f, vertices[0].v);
  EXPECT_EQ(1.0f, vertices[1].u);
  EXPECT_EQ(1.0f, vertices[1].v);
  EXPECT_EQ(0.0f, vertices[2].u);
}

TEST_F(MdlStrips, BoneNumbersFollowTheVerticesInReadingOrder) {
  ASSERT_TRUE(Read(GoodModel().Build()));
  const MdlReaderState& state = MdlState();
  // Strip 0, 1, 2, 3 then fan 0, 1, 4, 5, 2 over the bones 0 1 0 1 1 0.
  const std::vector<uint32_t> expected = {0, 1, 0, 1, 0, 1, 1, 0, 0};
  // Nine entries, one per strip vertex in reading order, each the bone of the model vertex it
  // uses; for example, fan vertex 4 carries bone 1.
  EXPECT_EQ(expected, std::vector<uint32_t>(state.boneIndexList.begin(), state.boneIndexList.end()));

  // A second model replaces the list rather than adding to it.
  Model other = SimpleModel(3);
  other.vertexBones = {2, 2, 2};
  other.meshes = {Mesh().Strip({{0}, {1}, {2}}).End()};
  ASSERT_TRUE(Read(other.Build()));
  const auto& bones = MdlState().boneIndexList;
  EXPECT_EQ((std::vector<uint32_t>{2, 2, 2}), std::vector<uint32_t>(bones.begin(), bones.end()));
}

TEST_F(MdlStrips, ZeroCountsEndAMesh) {
  Model model = GoodModel();
  Mesh empty;
  // A count of zero ends the first mesh, so its strip is never read and the second mesh's fan
  // becomes strip 0.
  empty.End().Strip({{0}, {1}, {2}});  // never reached
  Mesh second;
  second.Fan({{0}, {1}, {2}}).End();
  model.meshes = {empty, second};
  ASSERT_TRUE(Read(model.Build()));
  ASSERT_EQ(1, MdlState().stripCount);
  EXPECT_EQ(mdl::kTriangleFan, MdlState().strips[0].primitiveType);
}

TEST_F(MdlStrips, SkinsThatNameNoTextureGiveAnEmptyName) {
  // Index 1 and index -1 both name no texture in GoodModel. Each gives an empty name and a u of 0,
  // since there is no width to divide by.
  for (int16_t texture : {int16_t{1}, int16_t{-1}}) {
    Model model = GoodModel();
    model.skins = {texture};
    ASSERT_TRUE(Read(model.Build()));
    EXPECT_STREQ("", MdlState().strips[0].textureName) << texture;
    EXPECT_EQ(0.0f, MdlStripVertices(MdlState().strips[0])[1].u) << "no texture size to divide by";
  }
}

TEST_F(MdlStrips, LongTextureNamesStopAt64Characters) {
  Model model = GoodModel();
  // The name fills the whole 64-byte field, so the file holds no terminator; the read name still
  // has exactly those 64 characters.
  model.textures[0].name = std::string(64, 'x');
  std::vector<uint8_t> bytes = model.Build();
  ASSERT_TRUE(Read(bytes));
  EXPECT_EQ(std::string(64, 'x'), MdlState().strips[0].textureName);
}

TEST_F(MdlStrips, MoreStripsThanTheTableAreRefused) {
  Model model = GoodModel();
  Mesh mesh;
  // One strip beyond kMaxStrips refuses the whole read, and stripCount stays 0, so no partial
  // model is kept.
  for (int i = 0; i < mdl::kMaxStrips + 1; ++i) mesh.Strip({{0}, {1}, {2}});
  model.meshes = {mesh.End()};
  EXPECT_FALSE(Read(model.Build()));
  EXPECT_EQ(0, MdlState().stripCount) << "refused before any strip is read";
}

TEST_F(MdlStrips, AModelReadAgainAfterItsFreeGetsTheArraysItGaveBack) {
  const std::vector<uint8_t> bytes = GoodModel().Build();
  ASSERT_TRUE(Read(bytes));
  const MdlReaderState& state = MdlState();
  const void* file = state.file.get();
  const void* strips = state.strips.data();
  const void* vertices = state.stripVertices.data();
  const void* bones = state.boneIndexList.data();
  EXPECT_EQ(state.strips.capacity(), 2u) << "made to the model's size";
  // The capacity is 9 because the strip's 4 vertices and the fan's 5 are stored together.
  EXPECT_EQ(state.stripVertices.capacity(), 9u);
  // After this reset the same model is read again, and every array must come back at the address
  // it had before, so no new block is taken.
  MdlState() = MdlReaderState{};  // as the conversion's Free leaves it
  ASSERT_TRUE(Read(bytes));
  EXPECT_EQ(file, state.file.get());
  EXPECT_EQ(strips, state.strips.data());
  EXPECT_EQ(vertices, state.stripVertices.data());
  EXPECT_EQ(bones, state.boneIndexList.data());
}

}  // namespace
