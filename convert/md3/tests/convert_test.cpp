// Convert and Free of the converter frame with the MD3 reader as its hook,
// in this program: the block that comes back is parsed and checked, and the
// library's state is checked after every Free.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <convert/converter_frame.h>
#include <convert/kvx_reader.h>
#include <platform_d3d.h>
#include <platform_testing.h>

#include "md3_model_folder.h"
#include "md3_player_model.h"

namespace {

using namespace md3_test;

// The module whose load count the checks follow: zero in the loaded state, one while a block is
// held.
const char kSetup[] = "OrvekSetupDebug.dll";

// Paths under the shared test data folder given at build time.
std::string TestData(const std::string& relative) { return std::string(ORVEK_TESTDATA_DIR) + "/" + relative; }

// Skips, rather than fails, the tests that need the shared data when it is absent.
#define REQUIRE_TESTDATA()                                                                   \
  if (!std::filesystem::exists(ORVEK_TESTDATA_DIR)) {                                        \
    GTEST_SKIP() << "shared test data not found at " << ORVEK_TESTDATA_DIR << "; skipping"; \
  }

// The state FreePlayerModel leaves, checked after every Convert, whether it was refused or its
// block was freed, so no conversion reaches into the next.
void ExpectLoadedState() {
  EXPECT_TRUE(PartIsEmpty(PlayerModelParts().lower));
  EXPECT_TRUE(PartIsEmpty(PlayerModelParts().upper));
  EXPECT_TRUE(PartIsEmpty(PlayerModelParts().head));
  EXPECT_TRUE(SurfaceFrameList().empty());
  EXPECT_EQ(CurrentObject(), nullptr);
  EXPECT_EQ(platform::ModuleLoadCount(kSetup), 0u);
}

// Converts, parses the block, gives it back; the object parsed from the
// block, or null when Convert refused.
std::unique_ptr<KvxObject> ConvertAndParse(const std::string& path) {
  // Sentinel values, never dereferenced: a refused Convert must leave both out-parameters as they
  // were.
  unsigned char* block = reinterpret_cast<unsigned char*>(0x1);
  uint32_t size = 7;
  if (!Convert(path.c_str(), &block, &size)) {
    EXPECT_EQ(block, reinterpret_cast<unsigned char*>(0x1)) << "out-parameters untouched on failure";
    EXPECT_EQ(size, 7u);
    ExpectLoadedState();
    return nullptr;
  }
  EXPECT_EQ(platform::ModuleLoadCount(kSetup), 1u) << "held while the runtime holds the block";
  KvxObject* parsed = nullptr;
  EXPECT_TRUE(ParseKvxBlock(block, size, &parsed));
  // The parsed object is still used after the block is freed, so the test relies on the parse not
  // pointing into the block.
  Free(block);
  ExpectLoadedState();
  return std::unique_ptr<KvxObject>(parsed);
}

// Unit 0 is read as position x and units 3 to 5 as the normal by the checks below.
float UnitFloat(const KvxMesh* mesh, int v, int unit) { return VertexFloat(mesh, v, unit); }

// Only vertices some index uses must have a unit-length normal, within 1e-4; unused ones keep the
// zero normal the builder writes.
void ExpectUnitNormalsOnUsedVertices(const KvxMesh* mesh) {
  std::vector<bool> used(mesh->vertexCount, false);
  for (uint32_t i = 0; i < mesh->indexCount; ++i) used[mesh->indices[i]] = true;
  int bad = 0;
  for (int v = 0; v < mesh->vertexCount; ++v) {
    if (!used[v]) continue;
    const float x = UnitFloat(mesh, v, 3), y = UnitFloat(mesh, v, 4), z = UnitFloat(mesh, v, 5);
    if (std::fabs(std::sqrt(x * x + y * y + z * z) - 1.0f) > 1e-4f) ++bad;
  }
  EXPECT_EQ(bad, 0);
}

// Two parts and no head: one frame per surface plus the empty last frame, so two surfaces give
// three frames.
TEST(Md3Convert, HandsBackTheChainAsOneBlock) {
  ModelFolder folder;
  folder.Write("lower", MakeFixtureModel(2, 1, {MakeFixtureSurface("l_legs", 4, 2)}));
  folder.Write("upper", MakeFixtureModel(3, 2, {MakeFixtureSurface("u_torso", 5, 3, "models/x/torso.tga")}));
  // Counted before and after, so any device object the conversion leaves alive shows as a
  // difference.
  const size_t liveBefore = platform::LiveDirect3DObjects();
  std::unique_ptr<KvxObject> object = ConvertAndParse(folder.ModelPath());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(platform::LiveDirect3DObjects(), liveBefore) << "no device object outlives the conversion";
  EXPECT_EQ(object->animationSet, nullptr) << "no animation table is read";

  const std::vector<const KvxFrame*> chain = ChainOf(object.get());
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_STREQ(chain[0]->name, "l_legs");
  EXPECT_STREQ(chain[1]->name, "u_torso");
  EXPECT_EQ(chain[2]->mesh, nullptr);
  const KvxMesh* torso = chain[1]->mesh;
  ASSERT_NE(torso, nullptr);
  EXPECT_EQ(torso->fvf, 0x152u);
  EXPECT_EQ(torso->textureCount, 1u);
  ASSERT_NE(torso->textures, nullptr);
  // The shader name "models/x/torso.tga" keeps only its base name, joined to the model folder.
  EXPECT_EQ(std::string(torso->textures[0].name), folder.Folder() + "torso.tga");
  EXPECT_EQ(torso->renderByte125, 1);
  EXPECT_EQ(torso->renderByte137, 1);
  ASSERT_EQ(torso->vertexFrameCount, 3u);
  for (uint32_t j = 0; j < 3; ++j) {
    const KvxMesh* frameMesh = torso->vertexFrames[j].mesh;
    ASSERT_NE(frameMesh, nullptr);
    EXPECT_EQ(frameMesh->vertexCount, 5);
    EXPECT_EQ(frameMesh->indexCount, 9u);
    // Vertex 4's x is expected to be 4 + j in frame j, so each vertex frame is checked against its
    // own MD3 frame.
    EXPECT_EQ(UnitFloat(frameMesh, 4, 0), 4.0f + j);
    ExpectUnitNormalsOnUsedVertices(frameMesh);
  }
  ExpectUnitNormalsOnUsedVertices(torso);
}

// A folder with a readable lower part and an upper part one byte short, then a folder with only a
// head: the damaged part refuses the whole model, and the next conversion must not carry anything
// over from it.
TEST(Md3Convert, AFailedConversionLeavesNothingAndTheNextOneStandsAlone) {
  ModelFolder bad("bad");
  bad.Write("lower", MakeFixtureModel(1, 0, {MakeFixtureSurface("l_bad", 3, 1)}));
  std::vector<unsigned char> damaged = WriteMd3(MakeFixtureModel(1, 0, {MakeFixtureSurface("u_bad", 3, 1)}));
  // One byte short, the last surface's data reaches past the end of the file, which the reader
  // refuses rather than skips.
  damaged.resize(damaged.size() - 1);
  bad.WriteBytes("upper", damaged);
  ModelFolder good("good");
  good.Write("head", MakeFixtureModel(1, 0, {MakeFixtureSurface("h_good", 4, 1)}));

  EXPECT_EQ(ConvertAndParse(bad.ModelPath()), nullptr);
  std::unique_ptr<KvxObject> object = ConvertAndParse(good.ModelPath());
  ASSERT_NE(object, nullptr);
  const std::vector<const KvxFrame*> chain = ChainOf(object.get());
  // The single head surface plus the empty last frame.
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_STREQ(chain[0]->name, "h_good");
  // Refused again after a success, so the refusal does not rest on any earlier state.
  EXPECT_EQ(ConvertAndParse(bad.ModelPath()), nullptr) << "and refused again";
}

// Free of a null block must do nothing and leave the loaded state.
TEST(Md3Convert, RefusesANullPathAndFreeOfNothingIsHarmless) {
  unsigned char* block = nullptr;
  uint32_t size = 0;
  EXPECT_FALSE(Convert(nullptr, &block, &size));
  EXPECT_EQ(block, nullptr);
  Free(nullptr);
  ExpectLoadedState();
}

TEST(Md3Convert, ConvertsTheRealPlayerModels) {
  REQUIRE_TESTDATA();
  struct Case {
    const char* folder;
    const char* names[3];
    uint32_t frames[3];
    const char* textures[3];
  } cases[] = {
      {"md3/sarge", {"l_legs", "u_torso", "h_head"}, {213, 155, 1},
       // upper.md3 names its shader without a folder: the lower one's stands in.
       {"grismlambert2SG", "grismlambert2SG", "lambert2SG"}},
      {"md3/major", {"l_lower", "u_torso", "h_head"}, {213, 174, 1}, {"majorlegs", "majortorso", "head"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = TestData(c.folder);
    std::unique_ptr<KvxObject> object = ConvertAndParse(folder + ".md3");
    ASSERT_NE(object, nullptr);
    const std::vector<const KvxFrame*> chain = ChainOf(object.get());
    // One surface per part in these models: three surface frames and the empty end.
    ASSERT_EQ(chain.size(), 4u);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(c.names[i]);
      EXPECT_STREQ(chain[i]->name, c.names[i]);
      const KvxMesh* mesh = chain[i]->mesh;
      ASSERT_NE(mesh, nullptr);
      EXPECT_EQ(mesh->vertexFrameCount, c.frames[i]);
      EXPECT_EQ(std::string(mesh->textures[0].name), folder + "/" + c.textures[i]);
      ExpectUnitNormalsOnUsedVertices(mesh);
      // The last vertex frame is index frames minus one; the head's single frame is index 0.
      ExpectUnitNormalsOnUsedVertices(mesh->vertexFrames[c.frames[i] - 1].mesh);
    }
    // The legs are placed by the torso tag: a translation in the fourth row.
    EXPECT_NE(chain[0]->baseMatrix.m[3][2], 0.0f);
    EXPECT_EQ(chain[0]->baseMatrix.m[3][3], 1.0f);
    EXPECT_EQ(chain[3]->mesh, nullptr);
  }
}

// Files of other formats are refused both when named as the model and when copied in as every part
// file.
TEST(Md3Convert, RefusesTheNegativeFiles) {
  REQUIRE_TESTDATA();
  for (const char* file : {"negative/quake1_w_axe.mdl", "negative/3dgs_mdl7_sphere.mdl", "negative/empty_0bytes.3ds"}) {
    SCOPED_TRACE(file);
    // Named as the model: there is no model folder beside it.
    EXPECT_EQ(ConvertAndParse(TestData(file)), nullptr);
    // Put in as all three part files: none of them is a part.
    ModelFolder folder;
    // The whole file read as bytes, to be written unchanged as each part.
    const std::vector<unsigned char> bytes = [&] {
      std::ifstream in(TestData(file), std::ios::binary);
      return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }();
    for (const char* part : {"lower", "upper", "head"}) folder.WriteBytes(part, bytes);
    EXPECT_EQ(ConvertAndParse(folder.ModelPath()), nullptr);
  }
}

}  // namespace
