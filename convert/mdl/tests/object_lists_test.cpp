// The object the reader leaves for the writer: its frame and mesh lists and
// the frame matrices cover the finished chain, as a fresh update computes
// them. Runs the reader in the test program, with the setup library's device.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <convert/converter_frame.h>
#include <held_setup_library.h>
#include <convert/frame_lists.h>

#include "fixture_models.h"
#include "mdl_loader.h"

namespace {

namespace fs = std::filesystem;

struct FrameMatrices {
  D3DMATRIX user, transformed, combined;
};

std::vector<FrameMatrices> Matrices(const std::vector<KvxFrame*>& chain) {
  std::vector<FrameMatrices> all;
  for (const KvxFrame* frame : chain) all.push_back({frame->userMatrix, frame->transformedMatrix, frame->combinedMatrix});
  return all;
}

class MdlObjectLists : public testing::Test {
 protected:
  HeldSetupLibrary setup_;

  void SetUp() override { ASSERT_TRUE(setup_.BindDevice()) << "the setup library lends the device"; }
  void TearDown() override {
    FreeMdl();
  }

  // Loads the model and checks the lists and matrices against its chain.
  void ExpectFinalLists(const std::string& path, const std::string& what) {
    ASSERT_TRUE(LoadMdl(path.c_str())) << what;
    KvxObject* object = CurrentObject();
    ASSERT_NE(object, nullptr) << what;
    std::vector<KvxFrame*> chain;
    for (KvxFrame* frame = object->rootFrame; frame; frame = frame->child) chain.push_back(frame);
    if (!object->rootFrame->mesh) {
      // Without strips nothing was attached and no lists were made.
      EXPECT_EQ(object->frameCount, 0u) << what;
      EXPECT_EQ(object->meshCount, 0u) << what;
      return;
    }
    ASSERT_EQ(object->frameCount, chain.size()) << what;
    ASSERT_EQ(object->meshCount, chain.size()) << what << ": every frame of the chain holds its strip";
    EXPECT_EQ(object->noMeshes, 0) << what;
    for (size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(object->frameList[i], chain[i]) << what << " frame " << i;
      EXPECT_EQ(object->frameList[i]->index, static_cast<int32_t>(i)) << what << " frame " << i;
      EXPECT_EQ(object->meshList[i], chain[i]->mesh) << what << " mesh " << i;
    }
    const std::vector<FrameMatrices> left = Matrices(chain);
    ASSERT_TRUE(UpdateObjectMatrices(object));
    const std::vector<FrameMatrices> fresh = Matrices(chain);
    EXPECT_EQ(std::memcmp(left.data(), fresh.data(), left.size() * sizeof(FrameMatrices)), 0)
        << what << ": the matrices left behind are those of the finished chain";
  }
};

TEST_F(MdlObjectLists, FixturesOfNoneOneAndManyStrips) {
  for (int strips : {0, 1, 3, 40}) {
    mdl_test::Model model = mdl_test::GoodModel();
    mdl_test::Mesh mesh;
    for (int i = 0; i < strips; ++i) {
      if (i % 2) {
        mesh.Fan({{0}, {1}, {2}, {3}});
      } else {
        mesh.Strip({{0}, {1}, {2}});
      }
    }
    model.meshes = {mesh.End()};
    // A moved bone, so that the bind pose is no identity.
    model.bones[0].value = {1, 2, 3, 0.1f, 0.2f, 0.3f};
    ExpectFinalLists(mdl_test::WriteTempFile("lists.mdl", model.Build()), std::to_string(strips) + " strips");
    FreeMdl();
  }
}

TEST_F(MdlObjectLists, SharedModels) {
  const fs::path folder = fs::path(ORVEK_TESTDATA_DIR) / "mdl";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no shared test data at " << folder;
  for (const char* name : {"chrome_sphere.mdl", "multiple_roots.mdl", "man.mdl", "unnamed_bones.mdl"}) {
    ExpectFinalLists((folder / name).string(), name);
    FreeMdl();
  }
}

}  // namespace
