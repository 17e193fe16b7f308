// Part files whose counts ask for far more meshes than their bytes hold are
// refused, or read within their bounds, at a cost in proportion to their
// size. Its own program: it counts every operator new of the process.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <allocation_counter.h>
#include <cost_refusal_record.h>
#include <convert/converter_frame.h>
#include <convert/input_cost_budget.h>

#include "md3_model_folder.h"
#include "md3_player_model.h"
#include "shared_record_parts.h"

namespace {

using namespace md3_test;

class HostileParts : public ::testing::Test {
 protected:
  void SetUp() override { BindHostDevice(nullptr); }
  void TearDown() override {
    Free(nullptr);
    EXPECT_TRUE(SurfaceFrameList().empty());
    EXPECT_EQ(CurrentObject(), nullptr);
  }
};

// A surface of vertexCount vertices over frameCount frames that stores no
// records of its own: no shader, no triangles, no texture coordinates, no
// vertices (they lie elsewhere, or there are none).
Md3FixtureSurface BareSurface(const char* name, int32_t vertexCount, int32_t frameCount) {
  Md3FixtureSurface s = MakeFixtureSurface(name, 0, 0, "");
  s.vertexCount = vertexCount;
  s.frameCount = frameCount;
  return s;
}

TEST_F(HostileParts, ASurfaceWithoutVerticesMakesNoMoreFramesThanItsPart) {
  ModelFolder folder;
  folder.Write("lower", MakeFixtureModel(2, 1, {MakeFixtureSurface("l_legs", 3, 2), BareSurface("e_x", 0, 1000000)}));
  allocation_counter::Scope scope;
  ASSERT_TRUE(LoadPlayerModel(folder.ModelPath().c_str()));
  const size_t allocated = scope.Bytes();
  const std::vector<const KvxFrame*> chain = ChainOf(CurrentObject());
  ASSERT_EQ(chain.size(), 3u);
  ASSERT_NE(chain[1]->mesh, nullptr);
  EXPECT_EQ(chain[1]->mesh->vertexFrameCount, 2u);
  EXPECT_EQ(chain[1]->mesh->vertexCount, 0);
  // Six meshes and their frames; a million frames would take over a GB.
  EXPECT_LT(allocated, 256u * 1024);
}

// Counts of 300 surfaces over 600 frames: 180,000 meshes from some 70 KB.
TEST_F(HostileParts, SurfacesTimesFramesBeyondWhatTheFileHoldsAreRefused) {
  constexpr int kSurfaces = 300, kFrames = 600;
  struct Case {
    const char* what;
    int32_t vertices;
  } cases[] = {
      {"surfaces without vertices", 0},
      {"surfaces that share the last one's records", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Md3FixtureSurface> surfaces;
    for (int s = 0; s + 1 < kSurfaces; ++s) {
      Md3FixtureSurface bare = BareSurface("ab", c.vertices, kFrames);
      if (c.vertices > 0) {
        // Forward to the texture coordinates and vertices of the last
        // surface, which follow its 108-byte header.
        const int32_t toLast = (kSurfaces - 1 - s) * 108;
        bare.texCoordsOffset = toLast + 108;
        bare.verticesOffset = toLast + 108 + 8;
      }
      surfaces.push_back(bare);
    }
    surfaces.push_back(c.vertices > 0 ? MakeFixtureSurface("ab", 1, kFrames, "") : BareSurface("ab", 0, kFrames));
    const std::vector<unsigned char> lower = WriteMd3(MakeFixtureModel(kFrames, 0, surfaces));
    const size_t fileBytes = lower.size();
    ModelFolder folder;
    folder.WriteBytes("lower", lower);

    allocation_counter::Scope scope;
    EXPECT_FALSE(LoadPlayerModel(folder.ModelPath().c_str()));
    EXPECT_TRUE(SurfaceFrameList().empty()) << "refused before a frame is built";
    // The file's buffer and the part's surface records.
    EXPECT_LT(scope.Bytes(), 4 * fileBytes);
    Free(nullptr);
  }
}

// 100,000 surfaces in a 10.8 MB head: more than the chain can nest, refused
// before a frame is built, after reading the part once.
TEST_F(HostileParts, AModelOfMoreSurfacesThanTheChainNestsIsRefusedUnbuilt) {
  const std::vector<unsigned char> head =
      WriteMd3(MakeFixtureModel(1, 0, std::vector<Md3FixtureSurface>(100000, BareSurface("h_x", 0, 1))));
  const size_t fileBytes = head.size();
  ModelFolder folder;
  folder.WriteBytes("head", head);

  allocation_counter::Scope scope;
  EXPECT_FALSE(LoadPlayerModel(folder.ModelPath().c_str()));
  EXPECT_TRUE(SurfaceFrameList().empty());
  EXPECT_LT(scope.Bytes(), 4 * fileBytes);
}

// Surfaces that all point at one shader table: each reads every shader of
// it again.
TEST_F(HostileParts, SurfacesOnOneShaderTableAreChargedForEveryUse) {
  struct Case {
    const char* what;
    int surfaces;
    int shaders;
    bool loads;
  } cases[] = {
      // 3,000 x 10,000 shader names of 72 bytes from 1 MB: 2.2 GB.
      {"3,000 surfaces on a table of 10,000 shaders", 3000, 10000, false},
      {"40 surfaces on a table of 100 shaders", 40, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<unsigned char> head = SurfacesOnOneShaderTable(c.surfaces, c.shaders);
    const size_t fileBytes = head.size();
    ModelFolder folder;
    folder.Write("lower", MakeFixtureModel(1, 0, {MakeFixtureSurface("l_legs", 3, 1)}));
    folder.WriteBytes("head", head);
    cost_refusal_record::Clear();

    allocation_counter::Scope scope;
    EXPECT_EQ(LoadPlayerModel(folder.ModelPath().c_str()), c.loads);
    if (!c.loads) {
      EXPECT_TRUE(SurfaceFrameList().empty()) << "refused before a frame is built";
      // The file's buffer and the part's surface records, no shader names.
      EXPECT_LT(scope.Bytes(), 4 * fileBytes);
      EXPECT_NE(std::string(cost_refusal_record::Last()).find("shaders"), std::string::npos) << cost_refusal_record::Last();
    }
    Free(nullptr);
  }
}

// Three parts of 1.7 MB, each within its own bound (205 MiB) at 184 MB of
// meshes (three surfaces without vertices over 30,000 frames): together
// they would take 553 MB, past what one conversion holds.
TEST_F(HostileParts, ThreePartsWithinTheirBoundsAreRefusedPastTheConversionsCeiling) {
  constexpr int kSurfaces = 3, kFrames = 30000;
  ModelFolder folder;
  size_t fileBytes = 0;
  for (const char* part : {"lower", "upper", "head"}) {
    const std::vector<unsigned char> bytes =
        WriteMd3(MakeFixtureModel(kFrames, 0, std::vector<Md3FixtureSurface>(kSurfaces, BareSurface(part, 0, kFrames))));
    fileBytes += bytes.size();
    folder.WriteBytes(part, bytes);
  }
  cost_refusal_record::Clear();
  allocation_counter::Scope scope;
  EXPECT_FALSE(LoadPlayerModel(folder.ModelPath().c_str()));
  EXPECT_TRUE(SurfaceFrameList().empty()) << "refused before a frame is built";
  // The files and the frames' position arrays the parts read, no mesh.
  EXPECT_LT(scope.Bytes(), 8 * fileBytes);
  // Past the ceiling, not past a part's own bound.
  const std::string refusal = cost_refusal_record::Last();
  EXPECT_NE(refusal.find("512 MiB of memory"), std::string::npos) << refusal;
}

}  // namespace
