/*
 * Tests LoadPlayerModel and Convert. They read the lower, upper and head parts from the folder
 * named by a model path without its extension. They build one frame per surface, each chained
 * below the one before in lower-upper-head order and ending in an unnamed frame without a mesh.
 * Each surface mesh holds one vertex frame for each frame that both the surface and its part have,
 * placed by the part's first tag for that frame. Surfaces whose names share their first two bytes
 * then keep those matrices only on the last of their group. Parts, SurfaceFrameList and
 * CurrentObject stay loaded until Free(nullptr), while FallbackShaderName outlives it.
 */
#include <gtest/gtest.h>

#include <string>

#include <convert/converter_frame.h>
#include <convert/kvx_format.h>

#include "md3_model_folder.h"
#include "md3_part_names.h"
#include "md3_player_model.h"

namespace {

using namespace md3_test;

// Each test starts and ends with the library in its loaded state; Free(null)
// is the release the frame runs.
class PlayerModelTest : public ::testing::Test {
 protected:
  // The device is bound with null before each test. TearDown frees and then checks that the parts,
  // the surface list and the current object are empty again.
  void SetUp() override { BindHostDevice(nullptr); }
  void TearDown() override {
    Free(nullptr);
    ExpectLoadedState();
  }
  static void ExpectLoadedState() {
    EXPECT_TRUE(PartIsEmpty(PlayerModelParts().lower));
    EXPECT_TRUE(PartIsEmpty(PlayerModelParts().upper));
    EXPECT_TRUE(PartIsEmpty(PlayerModelParts().head));
    EXPECT_TRUE(SurfaceFrameList().empty());
    EXPECT_EQ(CurrentObject(), nullptr);
  }
};

std::string Name(const KvxFrame* frame) { return frame->name; }

TEST_F(PlayerModelTest, ChainsEverySurfaceOfTheThreePartsBelowTheRoot) {
  ModelFolder folder;
  folder.Write("lower", MakeFixtureModel(3, 1, {MakeFixtureSurface("l_legs", 4, 3), MakeFixtureSurface("l_belt", 3, 3)}));
  folder.Write("upper", MakeFixtureModel(2, 2, {MakeFixtureSurface("u_torso", 5, 2)}));
  folder.Write("head", MakeFixtureModel(1, 0, {MakeFixtureSurface("h_head", 3, 1)}));
  ASSERT_TRUE(LoadPlayerModel(folder.ModelPath().c_str()));

  // ChainOf lists the frames from the object's root frame downward, so the first surface read is
  // the root frame.
  const std::vector<const KvxFrame*> chain = ChainOf(CurrentObject());
  ASSERT_EQ(chain.size(), 5u);
  EXPECT_EQ(Name(chain[0]), "l_legs");
  EXPECT_EQ(Name(chain[1]), "l_belt");
  EXPECT_EQ(Name(chain[2]), "u_torso");
  EXPECT_EQ(Name(chain[3]), "h_head");
  const KvxFrame* end = chain[4];
  EXPECT_EQ(Name(end), "");
  EXPECT_EQ(end->mesh, nullptr);
  // The closing frame has no name, no mesh and the identity matrix.
  EXPECT_TRUE(IsIdentity(end->baseMatrix));
  // No frame has a sibling: every surface hangs below the one before.
  for (const KvxFrame* f : chain) EXPECT_EQ(f->sibling, nullptr);

  const uint32_t frames[] = {3, 3, 2, 1};
  const int vertices[] = {4, 3, 5, 3};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(chain[i]->name);
    const KvxMesh* mesh = chain[i]->mesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->textureCount, 1u);
    // Both render bytes are 1 on a surface mesh, while the meshes of its vertex frames keep 0.
    EXPECT_EQ(mesh->renderByte125, 1);
    EXPECT_EQ(mesh->renderByte137, 1);
    EXPECT_EQ(mesh->vertexCount, vertices[i]);
    // The vertex-frame count follows each surface's frames, here 3, 3, 2 and 1, as every part has
    // at least that many.
    ASSERT_EQ(mesh->vertexFrameCount, frames[i]);
    for (uint32_t j = 0; j < frames[i]; ++j) {
      // Each vertex frame holds a complete mesh of its own frame, with the
      // defaults of a new mesh and no texture slot.
      const KvxMesh* frameMesh = mesh->vertexFrames[j].mesh;
      ASSERT_NE(frameMesh, nullptr);
      EXPECT_EQ(frameMesh->vertexCount, vertices[i]);
      // A default fixture surface of v vertices gives 3 * (v - 2) indices: 4 vertices give 6.
      EXPECT_EQ(frameMesh->indexCount, 3u * (vertices[i] - 2));
      EXPECT_NE(frameMesh->indices, nullptr);
      EXPECT_EQ(frameMesh->textureCount, 0u);
      EXPECT_EQ(frameMesh->textures, nullptr);
      EXPECT_EQ(frameMesh->renderByte125, 0);
      EXPECT_EQ(frameMesh->renderByte137, 0);
      // Vertex 1 of frame j lies at (1 + j, 1, -j) in the file: x = 1 + j.
      EXPECT_EQ(VertexFloat(frameMesh, 1, 0), 1.0f + j);
      EXPECT_EQ(VertexFloat(frameMesh, 1, 1), static_cast<float>(j));
    }
  }
  // Surface meshes are built from frame 0.
  EXPECT_EQ(VertexFloat(chain[0]->mesh, 1, 0), 1.0f);
}

// A tag origin (x, y, z) becomes the translation (x, -z, y): origin (10, 20, 30) gives (10, -30,
// 20) in the last matrix row.
TEST_F(PlayerModelTest, PlacesSurfacesByTheFirstTagOfEachFrame) {
  ModelFolder folder;
  Md3FixtureModel upper = MakeFixtureModel(3, 2, {MakeFixtureSurface("u_torso", 3, 3)});
  upper.tags[0][0].origin = {10, 20, 30};
  upper.tags[2][0].origin = {1, 2, 3};
  upper.tags[2][1].origin = {99, 99, 99};  // a second tag never places anything
  folder.Write("upper", upper);
  ASSERT_TRUE(LoadPlayerModel(folder.ModelPath().c_str()));
  // The frame's own matrix takes frame 0's tag, and vertex frame j takes frame j's tag.
  const KvxFrame* torso = CurrentObject()->rootFrame;
  EXPECT_EQ(torso->baseMatrix.m[3][0], 10.0f);
  EXPECT_EQ(torso->baseMatrix.m[3][1], -30.0f);
  EXPECT_EQ(torso->baseMatrix.m[3][2], 20.0f);
  const D3DMATRIX& frame2 = torso->mesh->vertexFrames[2].baseMatrix;
  EXPECT_EQ(frame2.m[3][0], 1.0f);
  EXPECT_EQ(frame2.m[3][1], -3.0f);
  EXPECT_EQ(frame2.m[3][2], 2.0f);
}

// A surface has its own frame count; only the frames its part has are made,
// each placed by the part's tag for it.
TEST_F(PlayerModelTest, SurfaceFramesAreBoundByThePartsFramesAndPlacedByItsTags) {
  // The vertex-frame count is the smaller of the part's and the surface's frame counts, 2 in each
  // case. A part without tags leaves every matrix the identity.
  struct Case {
    const char* what;
    int partFrames, tags, surfaceFrames;
    std::vector<bool> placed;  // per vertex frame
  } cases[] = {
      {"a part without tags", 2, 0, 2, {false, false}},
      {"more surface frames than the part has", 2, 1, 3, {true, true}},
      {"fewer surface frames than the part has", 3, 1, 2, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelFolder folder;
    Md3FixtureModel lower = MakeFixtureModel(c.partFrames, c.tags, {MakeFixtureSurface("l_legs", 3, c.surfaceFrames)});
    for (auto& frameTags : lower.tags) frameTags[0].origin[2] = 5;  // no tag of the fixture is the identity
    folder.Write("lower", lower);
    ASSERT_TRUE(LoadPlayerModel(folder.ModelPath().c_str()));
    const KvxFrame* legs = CurrentObject()->rootFrame;
    ASSERT_NE(legs->mesh, nullptr);
    EXPECT_EQ(!IsIdentity(legs->baseMatrix), c.placed[0]);
    ASSERT_EQ(legs->mesh->vertexFrameCount, c.placed.size());
    for (size_t j = 0; j < c.placed.size(); ++j) {
      SCOPED_TRACE(j);
      EXPECT_EQ(!IsIdentity(legs->mesh->vertexFrames[j].baseMatrix), c.placed[j]);
      ASSERT_NE(legs->mesh->vertexFrames[j].mesh, nullptr);
      // An x of 1 + j for vertex 1 shows that vertex frame j holds surface frame j.
      EXPECT_EQ(VertexFloat(legs->mesh->vertexFrames[j].mesh, 1, 0), 1.0f + j);
    }
    // Freed inside the loop so the next case loads into the empty state.
    Free(nullptr);
  }
}

// Each surface hangs one stream below the one before, its vertex-frame
// meshes three below its frame: the writer nests kKvxMaxNesting streams, so a
// model, counted over all its parts, holds kKvxMaxNesting - 3 surfaces. One
// more is refused before any frame is built.
TEST_F(PlayerModelTest, HoldsAsManySurfacesAsTheWriterNests) {
  constexpr int kMost = kKvxMaxNesting - 3;
  for (int extra : {0, 1}) {
    SCOPED_TRACE(extra);
    ModelFolder folder;
    // kMost - 3 lower surfaces and 3 + extra head surfaces give kMost surfaces in all, or one too
    // many when extra is 1.
    folder.Write("lower", MakeFixtureModel(1, 0, std::vector<Md3FixtureSurface>(kMost - 3, MakeFixtureSurface("l", 3, 1))));
    folder.Write("head", MakeFixtureModel(1, 0, std::vector<Md3FixtureSurface>(3 + extra, MakeFixtureSurface("h", 3, 1))));
    if (extra == 0) {
      unsigned char* block = nullptr;
      uint32_t size = 0;
      Free(nullptr);  // Convert binds the device itself; SetUp's binding would stay loaded
      // Convert fills a block and its size, and the block is handed back through Free(block).
      ASSERT_TRUE(Convert(folder.ModelPath().c_str(), &block, &size));
      EXPECT_GT(size, 0u);
      Free(block);
    } else {
      EXPECT_FALSE(LoadPlayerModel(folder.ModelPath().c_str()));
      // The refusal comes before any surface frame is built, so the list is still empty.
      EXPECT_TRUE(SurfaceFrameList().empty());
      Free(nullptr);
    }
  }
}

// Names of at least two bytes are grouped by their first two bytes, compared exactly, across all
// three parts. In each group, every surface but the last in chain order has its frame matrix and
// each vertex-frame matrix reset to the identity. For example, "ab1, cd1, ab2, cd2, ab3" keeps
// only cd2 and ab3.
TEST_F(PlayerModelTest, OnlyTheLastOfAPrefixGroupKeepsItsTagMatrices) {
  struct Case {
    const char* what;
    std::vector<std::string> upper;
    std::vector<std::string> head;
    std::vector<bool> placed;  // per surface, lower-upper-head order
  } cases[] = {
      {"two upper surfaces", {"u_torso", "u_arm"}, {}, {false, true}},
      {"a head surface joins the group", {"u_torso", "u_arm"}, {"u_x"}, {false, false, true}},
      {"one-character names take no part", {"a", "a"}, {}, {true, true}},
      {"ab and abc form a group", {"ab", "abc"}, {}, {false, true}},
      {"case counts", {"Ua", "ua"}, {}, {true, true}},
      {"different prefixes", {"u_torso", "h_head"}, {}, {true, true}},
      {"groups interleaved", {"ab1", "cd1", "ab2", "cd2", "ab3"}, {}, {false, false, false, true, true}},
      {"bytes above 127", {"\xC3\xA9_a", "\xC3\xA8_a", "\xC3\xA9_b"}, {}, {false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelFolder folder;
    std::vector<Md3FixtureSurface> upper, head;
    for (const std::string& name : c.upper) upper.push_back(MakeFixtureSurface(name, 3, 2));
    for (const std::string& name : c.head) head.push_back(MakeFixtureSurface(name, 3, 2));
    Md3FixtureModel upperModel = MakeFixtureModel(2, 1, upper);
    // Both frames get a non-identity first tag, so a kept surface shows a placement in frame 0 and
    // in frame 1 alike.
    upperModel.tags[0][0].origin = {5, 6, 7};
    upperModel.tags[1][0].origin = {8, 9, 10};
    folder.Write("upper", upperModel);
    if (!head.empty()) {
      Md3FixtureModel headModel = MakeFixtureModel(2, 1, head);
      headModel.tags[0][0].origin = {5, 6, 7};
      headModel.tags[1][0].origin = {8, 9, 10};
      folder.Write("head", headModel);
    }
    ASSERT_TRUE(LoadPlayerModel(folder.ModelPath().c_str()));
    const std::vector<const KvxFrame*> chain = ChainOf(CurrentObject());
    ASSERT_EQ(chain.size(), c.placed.size() + 1);
    for (size_t i = 0; i < c.placed.size(); ++i) {
      SCOPED_TRACE(chain[i]->name);
      EXPECT_EQ(!IsIdentity(chain[i]->baseMatrix), c.placed[i]);
      EXPECT_EQ(!IsIdentity(chain[i]->mesh->vertexFrames[1].baseMatrix), c.placed[i]);
      if (c.placed[i]) {
        // 8 is the x of frame 1's tag origin, so the kept vertex frame is placed by its own
        // frame's tag.
        EXPECT_EQ(chain[i]->mesh->vertexFrames[1].baseMatrix.m[3][0], 8.0f);
      }
    }
    Free(nullptr);
  }
}

// Each texture name is the model folder followed by a shader base name. A surface whose base name
// is empty, or which has no shader, takes the last base name seen: red.tga for the two surfaces
// after l_red.
TEST_F(PlayerModelTest, TexturesNameTheModelFolderAndTheLastShaderSeen) {
  ModelFolder folder;
  Md3FixtureSurface noShader = MakeFixtureSurface("l_none", 3, 1, "");
  folder.Write("lower", MakeFixtureModel(1, 0, {MakeFixtureSurface("l_red", 3, 1, "models/x/red.tga"),
                                                MakeFixtureSurface("l_empty", 3, 1, "models/x/"), noShader,
                                                MakeFixtureSurface("l_blue", 3, 1, "models/x/blue.tga")}));
  ASSERT_TRUE(LoadPlayerModel(folder.ModelPath().c_str()));
  const std::vector<const KvxFrame*> chain = ChainOf(CurrentObject());
  ASSERT_EQ(chain.size(), 5u);
  const char* expected[] = {"red.tga", "red.tga", "red.tga", "blue.tga"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(chain[i]->mesh->textures, nullptr);
    EXPECT_EQ(std::string(chain[i]->mesh->textures[0].name), folder.Folder() + expected[i]);
  }
  Free(nullptr);

  // The fallback outlives the conversion.
  ModelFolder next("other");
  next.Write("head", MakeFixtureModel(1, 0, {MakeFixtureSurface("h_head", 3, 1, "noseparator.tga")}));
  ASSERT_TRUE(LoadPlayerModel(next.ModelPath().c_str()));
  // "noseparator.tga" has no separator, so its base name is empty and the fallback blue.tga left
  // by the earlier model is used.
  EXPECT_EQ(std::string(CurrentObject()->rootFrame->mesh->textures[0].name), next.Folder() + "blue.tga");
  EXPECT_STREQ(FallbackShaderName(), "blue.tga");
}

TEST_F(PlayerModelTest, ARefusedModelLeavesTheFallbackShaderNameAsItWas) {
  ModelFolder good("good"), refused("refused");
  good.Write("lower", MakeFixtureModel(1, 0, {MakeFixtureSurface("l_legs", 3, 1, "models/x/blue.tga")}));
  Md3FixtureSurface huge = MakeFixtureSurface("l_huge", 3, 1, "");
  // 21846 triangles make 65538 indices, which the loader refuses. l_green is read first, yet
  // green.tga does not replace blue.tga because the whole model is refused.
  huge.triangles.assign(21846, {0, 1, 2});
  refused.Write("lower", MakeFixtureModel(1, 0, {MakeFixtureSurface("l_green", 3, 1, "models/x/green.tga"), huge}));
  ASSERT_TRUE(LoadPlayerModel(good.ModelPath().c_str()));
  Free(nullptr);
  EXPECT_FALSE(LoadPlayerModel(refused.ModelPath().c_str()));
  Free(nullptr);
  EXPECT_STREQ(FallbackShaderName(), "blue.tga");
}

// A missing upper part and a head of version 16 are left out without refusing the model; the
// foreign head part stays empty.
TEST_F(PlayerModelTest, MissingAndForeignPartsAreLeftOut) {
  ModelFolder folder;
  folder.Write("lower", MakeFixtureModel(1, 0, {MakeFixtureSurface("l_legs", 3, 1)}));
  Md3FixtureModel foreign = MakeFixtureModel(1, 0, {MakeFixtureSurface("h_head", 3, 1)});
  foreign.version = 16;
  folder.Write("head", foreign);
  ASSERT_TRUE(LoadPlayerModel(folder.ModelPath().c_str()));
  const std::vector<const KvxFrame*> chain = ChainOf(CurrentObject());
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(Name(chain[0]), "l_legs");
  EXPECT_EQ(chain[1]->mesh, nullptr);
  EXPECT_TRUE(PartIsEmpty(PlayerModelParts().head));
}

TEST_F(PlayerModelTest, APartWithoutSurfacesGivesTheRootFrameAlone) {
  ModelFolder folder;
  folder.Write("lower", MakeFixtureModel(1, 1, {}));
  ASSERT_TRUE(LoadPlayerModel(folder.ModelPath().c_str()));
  const std::vector<const KvxFrame*> chain = ChainOf(CurrentObject());
  ASSERT_EQ(chain.size(), 1u);
  // With no surfaces, only the closing frame remains.
  EXPECT_EQ(chain[0]->mesh, nullptr);
}

TEST_F(PlayerModelTest, RefusesModelsItCannotHoldAndLeavesNothingBehind) {
  std::vector<unsigned char> damaged = WriteMd3(MakeFixtureModel(1, 0, {MakeFixtureSurface("u_torso", 3, 1)}));
  // The surface header starts after the 108-byte file header and one 56-byte frame; 80 bytes into
  // it is the field overwritten here.
  PutInt32(damaged, 108 + 56 + 80, 1000);  // vertex count past the end
  Md3FixtureSurface tooManyTriangles = MakeFixtureSurface("u_big", 3, 1);
  tooManyTriangles.triangles.assign(21846, {0, 1, 2});
  Md3FixtureSurface noFrames = MakeFixtureSurface("u_still", 0, 0);

  struct Case {
    const char* what;
    std::vector<unsigned char> upper;
    // A valid lower part is written in every case but the first, so the refusal comes from the
    // upper part alone.
    bool writeLower;
  } cases[] = {
      {"no part in the folder", {}, false},
      {"an upper part that points outside itself", damaged, true},
      {"a surface of 21846 triangles", WriteMd3(MakeFixtureModel(1, 0, {tooManyTriangles})), true},
      {"a surface without frames", WriteMd3(MakeFixtureModel(1, 0, {noFrames})), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelFolder folder;
    if (c.writeLower) folder.Write("lower", MakeFixtureModel(2, 1, {MakeFixtureSurface("l_legs", 4, 2)}));
    if (!c.upper.empty()) folder.WriteBytes("upper", c.upper);
    EXPECT_FALSE(LoadPlayerModel(folder.ModelPath().c_str()));
    Free(nullptr);
    ExpectLoadedState();
  }
  // A null path is refused.
  EXPECT_FALSE(LoadPlayerModel(nullptr));
}

TEST_F(PlayerModelTest, RefusesNamesThatDoNotFitTheirBuffers) {
  // A model folder of 240 characters: the part names fit, the texture name
  // (folder, "/" and the shader's base name) does not.
  ScratchFolder scratch;
  std::string folder = scratch.Path();
  // Appended piece by piece: GCC 12 at -O3 takes "/" + std::string(...) for
  // an overlapping copy (-Wrestrict).
  while (folder.size() + 41 < 239) folder.append("/").append(40, 'd');
  // The last piece pads the folder to exactly 240 characters: a slash and as many 'm' as remain.
  const size_t fill = 239 - folder.size();
  folder.append("/").append(fill, 'm');
  ASSERT_EQ(folder.size(), 240u);
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(WriteMd3File(folder + "/lower.md3",
                           MakeFixtureModel(1, 0, {MakeFixtureSurface("l_legs", 3, 1, "x/abcdefghijklmnop.tga")})));
  // With abcdefghijklmnop.tga, the texture name would be 241 + 20 = 261 characters.
  EXPECT_FALSE(LoadPlayerModel((folder + ".md3").c_str()));
  Free(nullptr);
  ExpectLoadedState();

  ASSERT_TRUE(WriteMd3File(folder + "/lower.md3", MakeFixtureModel(1, 0, {MakeFixtureSurface("l_legs", 3, 1, "x/ab.tga")})));
  EXPECT_TRUE(LoadPlayerModel((folder + ".md3").c_str())) << "241 + 6 characters fit";
  Free(nullptr);

  // A 300-character base already exceeds what the part names can hold, so they cannot be formed.
  EXPECT_FALSE(LoadPlayerModel((std::string(300, 'p') + ".md3").c_str()));
}

// Free clears the surface list, so the second load holds only its own surface plus the closing
// frame.
TEST_F(PlayerModelTest, ASecondConversionHoldsOnlyItsOwnSurfaces) {
  ModelFolder first("first"), second("second");
  first.Write("lower", MakeFixtureModel(1, 0, {MakeFixtureSurface("l_one", 3, 1), MakeFixtureSurface("l_two", 3, 1)}));
  second.Write("head", MakeFixtureModel(1, 0, {MakeFixtureSurface("h_three", 4, 1)}));
  ASSERT_TRUE(LoadPlayerModel(first.ModelPath().c_str()));
  EXPECT_EQ(ChainOf(CurrentObject()).size(), 3u);
  Free(nullptr);
  ASSERT_TRUE(LoadPlayerModel(second.ModelPath().c_str()));
  const std::vector<const KvxFrame*> chain = ChainOf(CurrentObject());
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(Name(chain[0]), "h_three");
  EXPECT_EQ(SurfaceFrameList().size(), 1u);
}

// The frames are pushed straight into SurfaceFrameList with translated matrices, so
// ResetPrefixGroupMatrices runs without a load. "ab", "abc" and the last "ab" form one group, and
// "x", of one character, stays alone.
TEST_F(PlayerModelTest, ResetPrefixGroupMatricesWorksOnTheSurfaceFrameList) {
  // Directly on a list of frames, with a vertex frame each.
  const char* names[] = {"ab", "x", "abc", "ab"};
  for (const char* name : names) {
    KvxFrame* frame = new KvxFrame;
    SetKvxName(frame->name, name);
    frame->baseMatrix.m[3][0] = 1;
    frame->mesh = new KvxMesh;
    frame->mesh->vertexFrames = new KvxFrame[1];
    frame->mesh->vertexFrameCount = 1;
    frame->mesh->vertexFrames[0].baseMatrix.m[3][0] = 1;
    SurfaceFrameList().push_back(frame);
  }
  EXPECT_TRUE(ResetPrefixGroupMatrices());
  // Only the last "ab" of its group and the lone "x" keep their matrices.
  const bool kept[] = {false, true, false, true};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(!IsIdentity(SurfaceFrameList()[i]->baseMatrix), kept[i]);
    EXPECT_EQ(!IsIdentity(SurfaceFrameList()[i]->mesh->vertexFrames[0].baseMatrix), kept[i]);
  }
}

}  // namespace
