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

  bool Read(const std::vector<uint8_t>& bytes) {
    MdlReaderState& state = MdlState();
    state.file = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), state.file.get());
    state.fileSize = bytes.size();
    state.strips.assign(mdl::kMaxStrips, MdlStrip{});
    return ReadMdlStripsAndFans();
  }
};

TEST_F(MdlStrips, StripsAndFansFollowTheirCommands) {
  ASSERT_TRUE(Read(GoodModel().Build()));
  const MdlReaderState& state = MdlState();
  ASSERT_EQ(2, state.stripCount);
  EXPECT_EQ(mdl::kTriangleStrip, state.strips[0].primitiveType);
  EXPECT_EQ(4, state.strips[0].vertexCount);
  EXPECT_EQ(mdl::kTriangleFan, state.strips[1].primitiveType);
  EXPECT_EQ(5, state.strips[1].vertexCount);
  EXPECT_EQ(0, state.strips[2].primitiveType) << "records past the count stay unfilled";
  EXPECT_STREQ("skin.bmp", state.strips[0].textureName);
  EXPECT_STREQ("skin.bmp", state.strips[1].textureName);

  // Positions as stored, no normal yet; fan vertex 2 is model vertex 4.
  const MdlStripVertex& v = state.strips[1].vertices[2];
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
  model.meshes = {Mesh().Strip({{0, 32, 4}, {1, 64, 16}, {2, 0, 0}}).End()};
  ASSERT_TRUE(Read(model.Build()));
  const auto& vertices = MdlState().strips[0].vertices;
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
  EXPECT_EQ(expected, state.boneIndexList);

  // A second model replaces the list rather than adding to it.
  Model other = SimpleModel(3);
  other.vertexBones = {2, 2, 2};
  other.meshes = {Mesh().Strip({{0}, {1}, {2}}).End()};
  ASSERT_TRUE(Read(other.Build()));
  EXPECT_EQ((std::vector<uint32_t>{2, 2, 2}), MdlState().boneIndexList);
}

TEST_F(MdlStrips, ZeroCountsEndAMesh) {
  Model model = GoodModel();
  Mesh empty;
  empty.End().Strip({{0}, {1}, {2}});  // never reached
  Mesh second;
  second.Fan({{0}, {1}, {2}}).End();
  model.meshes = {empty, second};
  ASSERT_TRUE(Read(model.Build()));
  ASSERT_EQ(1, MdlState().stripCount);
  EXPECT_EQ(mdl::kTriangleFan, MdlState().strips[0].primitiveType);
}

TEST_F(MdlStrips, SkinsThatNameNoTextureGiveAnEmptyName) {
  for (int16_t texture : {int16_t{1}, int16_t{-1}}) {
    Model model = GoodModel();
    model.skins = {texture};
    ASSERT_TRUE(Read(model.Build()));
    EXPECT_STREQ("", MdlState().strips[0].textureName) << texture;
    EXPECT_EQ(0.0f, MdlState().strips[0].vertices[1].u) << "no texture size to divide by";
  }
}

TEST_F(MdlStrips, LongTextureNamesStopAt64Characters) {
  Model model = GoodModel();
  model.textures[0].name = std::string(64, 'x');
  std::vector<uint8_t> bytes = model.Build();
  ASSERT_TRUE(Read(bytes));
  EXPECT_EQ(std::string(64, 'x'), MdlState().strips[0].textureName);
}

TEST_F(MdlStrips, MoreStripsThanTheTableAreRefused) {
  Model model = GoodModel();
  Mesh mesh;
  for (int i = 0; i < mdl::kMaxStrips + 1; ++i) mesh.Strip({{0}, {1}, {2}});
  model.meshes = {mesh.End()};
  EXPECT_FALSE(Read(model.Build()));
  EXPECT_EQ(mdl::kMaxStrips, MdlState().stripCount);
}

}  // namespace
