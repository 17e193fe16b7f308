// Hastrel.dll end to end: fixtures written as files, converted through the
// exports, and the block read back.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

#include <platform_d3d.h>
#include <runtime/core_block.h>

#include "bmp_file.h"
#include "fixture_models.h"
#include "hastrel_library.h"

namespace {

using namespace mdl_test;
namespace fs = std::filesystem;

// Suite fixture: one scratch data folder and one loaded library are shared by every test, so each
// test below also checks that a conversion leaves nothing behind for the next.
class HastrelConvert : public testing::Test {
 protected:
  // The data folder is set before the library gets the core block, and the texture tests look for
  // the written BMP files in that folder; if loading fails, no core data is passed and each test's
  // SetUp fails instead.
  static void SetUpTestSuite() {
    scratch_ = new ScratchFolder("hastrel_data");
    folder_ = &scratch_->Folder();
    runtime::SetDataFolderPath(folder_->string().c_str());
    library_ = new HastrelLibrary;
    if (library_->Loaded()) library_->PassCoreData(runtime::CoreBlock());
  }
  // The library goes before the scratch folder; folder_ pointed into scratch_, so it is cleared
  // with it.
  static void TearDownTestSuite() {
    delete library_;
    delete scratch_;
    folder_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(library_->Loaded()) << "Hastrel.dll with its three exports"; }

  // Builds the model's bytes and converts them through a temporary file of the given name.
  std::unique_ptr<KvxObject> Convert(const Model& model, const char* name = "model.mdl") {
    return library_->ConvertBytes(name, model.Build());
  }
  static fs::path DataFile(const std::string& name) { return *folder_ / name; }

  static ScratchFolder* scratch_;
  static const fs::path* folder_;
  static HastrelLibrary* library_;
};
ScratchFolder* HastrelConvert::scratch_ = nullptr;
const fs::path* HastrelConvert::folder_ = nullptr;
HastrelLibrary* HastrelConvert::library_ = nullptr;

// Vertices are 32 bytes, eight floats each: units 0 to 2 are the position, 3 to 5 the stored
// normal, and 6 and 7 the texture position. For example, vertex 2, unit 6 starts at byte 64 + 24 =
// 88.
float Component(const KvxMesh& mesh, int vertex, int unit) {
  float value;
  std::memcpy(&value, mesh.vertices + 32 * vertex + 4 * unit, 4);
  return value;
}

// GoodModel's strip and fan give a root frame and one child, linked through child and not sibling.
TEST_F(HastrelConvert, StripsAndFansBecomeChainedFramesWithOneMeshEach) {
  auto object = Convert(GoodModel());
  ASSERT_NE(nullptr, object);
  auto chain = FrameChain(*object);
  ASSERT_EQ(2u, chain.size());
  EXPECT_EQ(nullptr, chain[0]->sibling);
  struct Expected {
    uint32_t type;
    int32_t vertices;
  } expected[] = {{5, 4}, {6, 5}};
  for (size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(i);
    const KvxMesh* mesh = chain[i]->mesh;
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(expected[i].type, mesh->primitiveType);
    EXPECT_EQ(expected[i].vertices, mesh->vertexCount);
    EXPECT_EQ(expected[i].vertices - 2, mesh->drawVertexCount);
    EXPECT_EQ(expected[i].vertices - 2, mesh->drawPrimitiveCount);
    // 0x112 is position, normal and one texture coordinate pair, which is 12 + 12 + 8 = 32 bytes.
    EXPECT_EQ(0x112u, mesh->fvf);
    EXPECT_EQ(32u, mesh->vertexSize);
    EXPECT_EQ(0u, mesh->indexCount);
    EXPECT_EQ(nullptr, mesh->indices);
    EXPECT_EQ(0, mesh->renderBytes[2]);
    EXPECT_EQ(1, mesh->renderBytes[1]);
    ASSERT_EQ(1u, mesh->textureCount);
    EXPECT_STREQ("skin.bmp", mesh->textures[0].name);
    ASSERT_EQ(2u, mesh->boneCount);
  }
  // Positions and texture positions as read: fan vertex 2 is model vertex 4
  // at s, t = 2, 2 on a 4 x 4 texture.
  const KvxMesh& fan = *chain[1]->mesh;
  // Model vertex 4 is built as (4, 4 % 2, 4 / 2) = (4, 0, 2), and its texture position 2 / 4 = 0.5
  // on each axis.
  EXPECT_EQ(4.0f, Component(fan, 2, 0));
  EXPECT_EQ(0.0f, Component(fan, 2, 1));
  EXPECT_EQ(2.0f, Component(fan, 2, 2));
  EXPECT_EQ(0.5f, Component(fan, 2, 6));
  EXPECT_EQ(0.5f, Component(fan, 2, 7));
}

TEST_F(HastrelConvert, BonesCarryTheBindPoseOfFrameZero) {
  auto object = Convert(GoodModel());
  ASSERT_NE(nullptr, object);
  const KvxMesh& mesh = *object->rootFrame->mesh;
  const D3DMATRIX& root = mesh.bones[0].offsetMatrix;
  const D3DMATRIX& child = mesh.bones[1].offsetMatrix;
  // At frame 0 the root's channel 0 reads 0, so its upper three rows are the identity with a zero
  // translation column.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(i == j ? 1.0f : 0.0f, root.m[i][j], 1e-6f) << i << "," << j;
  }
  // The child turns 0.05 radians about z (value 5 at scale 0.01) one unit
  // along its parent's x.
  EXPECT_NEAR(std::cos(0.05f), child.m[0][0], 1e-6f);
  // The rotation sits in the upper 3 x 3 block and the translation in column 3; the minus sign
  // fixes which way the rotation is laid out.
  EXPECT_NEAR(-std::sin(0.05f), child.m[0][1], 1e-6f);
  EXPECT_NEAR(std::sin(0.05f), child.m[1][0], 1e-6f);
  EXPECT_NEAR(1.0f, child.m[0][3], 1e-6f);
  EXPECT_EQ(0.0f, child.m[1][3]);
  // Only m[3][0], m[3][2] and m[3][3] of the bottom row are checked.
  for (const D3DMATRIX* m : {&root, &child}) {
    EXPECT_EQ(0.0f, m->m[3][0]);
    EXPECT_EQ(0.0f, m->m[3][2]);
    EXPECT_EQ(1.0f, m->m[3][3]);
  }
}

TEST_F(HastrelConvert, TheAnimationCarriesBoneNumbersAndSampledFrames) {
  auto object = Convert(GoodModel());
  ASSERT_NE(nullptr, object);
  ASSERT_NE(nullptr, object->animationSet);
  const KvxAnimation* animation = object->animationSet->firstAnimation;
  ASSERT_NE(nullptr, animation);
  EXPECT_EQ(0, animation->noBoneMatrices);
  // There is one bone per drawn vertex, strip first: vertices 0, 1, 2, 3 give 0, 1, 0, 1, and the
  // fan's 0, 1, 4, 5, 2 give 0, 1, 1, 0, 0.
  const std::vector<uint32_t> bones = {0, 1, 0, 1, 0, 1, 1, 0, 0};
  ASSERT_EQ(bones.size(), animation->vertexBoneIndexCount);
  EXPECT_TRUE(std::equal(bones.begin(), bones.end(), animation->vertexBoneIndices));
  // Three model frames are sampled into 20 matrix frames of two bones each.
  ASSERT_EQ(20, animation->frameCount);
  ASSERT_EQ(2, animation->matricesPerFrame);
  // At the checked samples the root's x, animated 0, 10, 20, equals the sample number; the child
  // sits one unit further along x.
  for (auto [frame, x] : {std::pair{0, 0.0f}, {5, 5.0f}, {10, 10.0f}, {19, 19.0f}}) {
    EXPECT_NEAR(x, animation->frameMatrices[frame][0].m[0][3], 1e-4f) << frame;
    EXPECT_NEAR(x + 1, animation->frameMatrices[frame][1].m[0][3], 1e-4f) << frame;
  }
}

TEST_F(HastrelConvert, SingleFrameSequencesCarryNoMatrixFrames) {
  // With 0 or 1 model frames no matrices are sampled, while the bone count and the vertex bone
  // list stay as for three frames.
  for (int32_t frames : {0, 1}) {
    Model model = GoodModel();
    model.frameCount = frames;
    auto object = Convert(model);
    ASSERT_NE(nullptr, object) << frames;
    const KvxAnimation* animation = object->animationSet->firstAnimation;
    EXPECT_EQ(0, animation->noBoneMatrices);
    EXPECT_EQ(0, animation->frameCount) << frames;
    EXPECT_EQ(2, animation->matricesPerFrame) << "still the bone count";
    EXPECT_EQ(9u, animation->vertexBoneIndexCount);
  }
}

// Each strip of three vertices gives one chained frame. With no strips there is still one root
// frame, with no mesh, hence max(strips, 1); the vertex bone list grows by 3 per strip.
TEST_F(HastrelConvert, FramesChainOnePerStrip) {
  struct Case {
    int strips;
  } cases[] = {{0}, {1}, {3}};
  for (const Case& c : cases) {
    Model model = GoodModel();
    Mesh mesh;
    for (int i = 0; i < c.strips; ++i) mesh.Strip({{0}, {1}, {2}});
    model.meshes = {mesh.End()};
    auto object = Convert(model);
    ASSERT_NE(nullptr, object) << c.strips;
    auto chain = FrameChain(*object);
    ASSERT_EQ(static_cast<size_t>(std::max(c.strips, 1)), chain.size()) << c.strips;
    EXPECT_EQ(c.strips == 0, chain[0]->mesh == nullptr) << c.strips;
    // Without strips the animation still carries its frames.
    EXPECT_EQ(20, object->animationSet->firstAnimation->frameCount);
    EXPECT_EQ(static_cast<uint32_t>(3 * c.strips), object->animationSet->firstAnimation->vertexBoneIndexCount);
  }
}

TEST_F(HastrelConvert, StoredNormalsAreOneMinusTheComputedNormal) {
  Model model = SimpleModel(4);
  model.vertices = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 1, 5}};  // a flat square
  model.meshes = {Mesh().Strip({{0}, {1}, {2}, {3}}).End()};
  auto object = Convert(model);
  ASSERT_NE(nullptr, object);
  const KvxMesh& mesh = *object->rootFrame->mesh;
  // Both triangles of the strip (0 1 2, then 2 1 3 with the odd triangle's
  // corners swapped) wind counter-clockwise seen from +z: the computed normal
  // is (0, 0, 1), stored as (1, 1, 0). Negating it, or adding it to 1, would
  // give a different triple.
  for (int v = 0; v < 4; ++v) {
    // Each stored component is 1 minus the computed one: (1 - 0, 1 - 0, 1 - 1) = (1, 1, 0).
    EXPECT_FLOAT_EQ(1.0f, Component(mesh, v, 3)) << v;
    EXPECT_FLOAT_EQ(1.0f, Component(mesh, v, 4)) << v;
    EXPECT_FLOAT_EQ(0.0f, Component(mesh, v, 5)) << v;
    EXPECT_EQ(5.0f, Component(mesh, v, 2)) << "positions come back unchanged";
  }
}

// A 2-vertex strip and a 1-vertex fan still become frames; the n - 2 rule gives 0 and -1
// primitives, and their normals are stored as 1 minus a zero normal.
TEST_F(HastrelConvert, StripsUnderThreeVerticesGetNoNormal) {
  Model model = SimpleModel(3);
  model.meshes = {Mesh().Strip({{0}, {1}}).Fan({{2}}).End()};
  auto object = Convert(model);
  ASSERT_NE(nullptr, object);
  auto chain = FrameChain(*object);
  ASSERT_EQ(2u, chain.size());
  const std::pair<int32_t, int32_t> expected[] = {{2, 0}, {1, -1}};
  for (size_t i = 0; i < 2; ++i) {
    const KvxMesh& mesh = *chain[i]->mesh;
    EXPECT_EQ(expected[i].first, mesh.vertexCount);
    EXPECT_EQ(expected[i].second, mesh.drawPrimitiveCount);
    for (int v = 0; v < mesh.vertexCount; ++v) {
      for (int unit : {3, 4, 5}) EXPECT_EQ(1.0f, Component(mesh, v, unit)) << i << " " << v;
    }
  }
}

// The good model converts first, so any of its 9 vertex bones or its second frame left over would
// show up here.
TEST_F(HastrelConvert, TwoConversionsKeepOnlyTheSecondModelsVertices) {
  ASSERT_NE(nullptr, Convert(GoodModel()));
  Model second = SimpleModel(3);
  second.bones.resize(2);
  second.vertexBones = {1, 0, 1};
  second.meshes = {Mesh().Strip({{0}, {1}, {2}}).End()};
  auto object = Convert(second);
  ASSERT_NE(nullptr, object);
  const KvxAnimation& animation = *object->animationSet->firstAnimation;
  ASSERT_EQ(3u, animation.vertexBoneIndexCount);
  // The first model's list began 0, 1, 0: none of it may remain.
  EXPECT_EQ((std::vector<uint32_t>{1, 0, 1}),
            std::vector<uint32_t>(animation.vertexBoneIndices, animation.vertexBoneIndices + 3));
  EXPECT_EQ(1u, FrameChain(*object).size());
}

// Each kind of failure runs twice around a good conversion, so state left behind by a failure, or
// by a success, would change the next result.
TEST_F(HastrelConvert, AFailedConversionLeavesNothingForTheNext) {
  const auto good = GoodModel().Build();
  std::vector<uint8_t> damaged = good;
  PutInt32(damaged, 208, static_cast<int32_t>(damaged.size()));  // body part past the end
  const std::string missing = (DataFile("no such dir") / "missing.mdl").string();
  // A pipe no one writes to: refused before a read that would wait for ever.
  const std::string pipe = DataFile("pipe.mdl").string();
  // A FIFO with no writer; the conversion must refuse it without opening it for reading.
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(nullptr, library_->ConvertFile(missing));
    EXPECT_EQ(nullptr, library_->ConvertFile(folder_->string())) << "a folder";
    EXPECT_EQ(nullptr, library_->ConvertFile(pipe)) << "a pipe";
    EXPECT_EQ(nullptr, library_->ConvertBytes("damaged.mdl", damaged));
    // An empty file is refused as well.
    EXPECT_EQ(nullptr, library_->ConvertBytes("empty.mdl", {}));
    auto object = library_->ConvertBytes("good.mdl", good);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(2u, FrameChain(*object).size());
    EXPECT_EQ(9u, object->animationSet->firstAnimation->vertexBoneIndexCount);
    EXPECT_EQ(20, object->animationSet->firstAnimation->frameCount);
    // The parsed object is freed before the cut conversion.
    object.reset();
    // Read into the buffer the whole model left behind: only its own bytes
    // count, so the first half of the model is refused as it is alone.
    EXPECT_EQ(nullptr, library_->ConvertBytes("cut.mdl", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)));
  }
}

TEST_F(HastrelConvert, TexturesAreWrittenAsBmpFilesUnderTheirNames) {
  Model model = GoodModel();
  Texture big;
  big.name = "big.bmp";
  big.width = 300;
  big.height = 20;
  big.pixels.resize(300 * 20);
  for (size_t k = 0; k < big.pixels.size(); ++k) big.pixels[k] = static_cast<uint8_t>(k % 7);
  for (int k = 0; k < 7; ++k) big.palette[3 * k] = static_cast<uint8_t>(40 * k);
  model.textures.push_back(big);
  // Removing the file first proves that this conversion wrote it.
  fs::remove(DataFile("skin.bmp"));
  ASSERT_NE(nullptr, Convert(model));

  BmpImage skin = ReadBmp(DataFile("skin.bmp").string());
  ASSERT_TRUE(skin.read);
  EXPECT_EQ(4, skin.width);
  EXPECT_EQ(4, skin.height);
  // Palette bytes are RGB triples, so palette[3] is entry 1's red; every pixel is 1, giving opaque
  // 0xC8 = 200 red.
  for (uint32_t texel : skin.texels) EXPECT_EQ(0xFFC80000u, texel);  // palette entry 1: red 200

  BmpImage wide = ReadBmp(DataFile("big.bmp").string());
  ASSERT_TRUE(wide.read);
  // 300 x 20 comes out as 256 x 32.
  EXPECT_EQ(256, wide.width);
  EXPECT_EQ(32, wide.height);
  // Each output texel averages the reds of its four source samples, taken
  // from the file's pixels through the palette that follows them.
  for (int j = 0; j < 32; ++j) {
    for (int i = 0; i < 256; ++i) {
      // Samples sit at the quarter and three-quarter points of each output texel. For i = 0 that
      // is 0.25 * 300 / 256 ≈ 0.29 and 0.75 * 300 / 256 ≈ 0.88, both column 0; for i = 255 both
      // give column 299.
      const int columns[2] = {static_cast<int>((i + 0.25) * (300.0 / 256)), static_cast<int>((i + 0.75) * (300.0 / 256))};
      const int rows[2] = {static_cast<int>((j + 0.25) * (20.0 / 32)), static_cast<int>((j + 0.75) * (20.0 / 32))};
      uint32_t red = 0;
      for (int r : rows)
        for (int c : columns) red += big.palette[3 * big.pixels[r * 300 + c]];
      // red >> 2 averages the four samples; palette entry k has red 40 * k.
      ASSERT_EQ(0xFF000000u | (red >> 2) << 16, wide.At(i, j)) << i << "," << j;
    }
  }
}

// The names tried are a relative climb, a climb through backslashes, an absolute path into the
// parent folder and a drive-relative name. Each conversion still succeeds and keeps the name as
// given, but no file lands outside the data folder.
TEST_F(HastrelConvert, NamesLeavingTheDataFolderAreNotWrittenAndTheModelConverts) {
  const fs::path outside = DataFile("..") / "escaped.bmp";
  fs::remove(outside);
  for (const std::string& name : {std::string("../escaped.bmp"), std::string("sub\\..\\..\\escaped.bmp"),
                                  (fs::path(*folder_).parent_path() / "escaped.bmp").string(),
                                  std::string("C:escaped.bmp")}) {
    Model model = GoodModel();
    model.textures[0].name = name;
    auto object = Convert(model);
    ASSERT_NE(nullptr, object) << name;
    EXPECT_STREQ(name.c_str(), object->rootFrame->mesh->textures[0].name);
    EXPECT_FALSE(fs::exists(outside)) << name;
  }
  // The drive-relative name is not written under its literal name in the data folder either.
  EXPECT_FALSE(fs::exists(DataFile("C:escaped.bmp")));
}

// With no texture and no skin the mesh still has one texture entry, and its name is empty.
TEST_F(HastrelConvert, SkinsNamingNoTextureConvertWithAnEmptyName) {
  Model model = GoodModel();
  model.textures.clear();
  model.skins.clear();
  std::vector<uint8_t> bytes = model.Build();
  PutInt32(bytes, 200, 0);  // the skin table at the header, as in a model with a texture file beside it
  auto object = library_->ConvertBytes("separate.mdl", bytes);
  ASSERT_NE(nullptr, object);
  EXPECT_STREQ("", object->rootFrame->mesh->textures[0].name);
}

TEST_F(HastrelConvert, ATextureTheDeviceCannotMakeFailsTheConversion) {
  // Makes texture creation on the device fail; the switch is cleared again so the next conversion,
  // and later tests, see a working device.
  platform::Direct3DFailureSwitches().createTexture = true;
  EXPECT_EQ(nullptr, Convert(GoodModel()));
  platform::Direct3DFailureSwitches().createTexture = false;
  EXPECT_NE(nullptr, Convert(GoodModel()));
}

}  // namespace
