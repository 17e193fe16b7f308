// The .x text grows with what it holds: a small text costs one small
// allocation, a large one a few that double, and appending between them
// allocates nothing. Its own program, since it counts every operator new.
#include <gtest/gtest.h>

#include <string>

#include <allocation_counter.h>

#include "threeds_conversion.h"
#include "threeds_grid_scene.h"
#include "threeds_hostile_scenes.h"
#include "threeds_to_x.h"
#include "x_text_buffer.h"

namespace {

// One of each template, as a small scene writes them.
void WriteSmallScene(XTextBuffer& buffer) {
  D3DMATRIX matrix = {};
  D3DVECTOR vectors[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  MeshFace faces[1] = {{{0, 1, 2}}};
  MappingCoord coords[3] = {{0, 0}, {1, 0}, {0, 1}};
  char material[] = "Mat#1";
  buffer.BeginXFrame("Frame one");
  buffer.WriteFrameTransformMatrix(matrix);
  buffer.BeginXMesh("x12box");
  buffer.WriteVectorList(3, vectors);
  buffer.WriteFaceList(1, faces);
  buffer.WriteMeshMaterialList(1, 1, 0, material);
  buffer.BeginMeshNormals();
  buffer.WriteVectorList(3, vectors);
  buffer.WriteFaceList(1, faces);
  buffer.EndXBlock();
  buffer.BeginMeshTextureCoords();
  buffer.WriteTextureCoords(3, coords);
  buffer.EndXBlock();
  buffer.EndXBlock();
  buffer.WriteXMaterial(material, 1, 1, 1, 1, 50, 0, 0, 0, 0, 0, 0, "..\\wall.bmp");
}

TEST(XTextAllocations, ABufferNeverWrittenToHoldsNoText) {
  const size_t live = allocation_counter::LiveBytes();
  allocation_counter::Scope scope;
  {
    XTextBuffer silent;
    WriteSmallScene(silent);  // not enabled: the templates append nothing
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_STREQ(silent.GetXText(), "");
  }
  EXPECT_EQ(allocation_counter::LiveBytes(), live);
}

TEST(XTextAllocations, ASmallTextTakesOneSmallAllocation) {
  const size_t live = allocation_counter::LiveBytes();
  {
    XTextBuffer buffer;
    allocation_counter::Scope scope;
    buffer.WriteXHeader();
    WriteSmallScene(buffer);
    buffer.WriteXLine("AnimationSet x3ds_animset_0 {");
    buffer.AppendXText("0; 3; 1.000000, 2.000000, 3.000000;;;\n");
    EXPECT_EQ(scope.Count(), 1u);
    EXPECT_LE(scope.Bytes(), size_t{16384});
    EXPECT_GT(buffer.GetXTextLength(), 500u);
  }
  EXPECT_EQ(allocation_counter::LiveBytes(), live) << "the text goes with its buffer";
}

TEST(XTextAllocations, ALargeTextGrowsInDoublingSteps) {
  const size_t live = allocation_counter::LiveBytes();
  {
    XTextBuffer buffer;
    buffer.WriteXHeader();
    const std::string line(1000, 'x');
    allocation_counter::Scope scope;
    while (buffer.GetXTextLength() < (size_t{8} << 20)) buffer.AppendXText(line.c_str());
    // 16 KiB doubled to 16 MiB: eleven steps, all of them together twice
    // the last.
    EXPECT_LE(scope.Count(), 11u);
    EXPECT_LE(scope.Bytes(), 4 * buffer.GetXTextLength());
    EXPECT_FALSE(buffer.Overflowed());
    EXPECT_EQ(std::string(buffer.GetXText()).size(), buffer.GetXTextLength());
  }
  EXPECT_EQ(allocation_counter::LiveBytes(), live);
}

// A conversion holds nothing once it returns, converted or refused, and
// node chunks with nothing in them cost a few times their bytes, not a
// track record each.
TEST(ThreedsAllocations, ConversionsHoldNothingAfterwardsAndFloodsCostTheirSize) {
  using namespace fixture;
  struct Case {
    const char* what;
    Bytes scene;
    int32_t result;
  };
  const Case cases[] = {
      {"grids", GridScene({{"Big", 150, 100, 0}, {"Left", 20, 10, 1000}}), kThreedsToXDone},
      {"loop", ParentLoopScene(40, 100, true), kThreedsToXDone},
      {"flood", EmptyNodeFlood(static_cast<uint32_t>(kXTextCapacity / 29 + 1)), kThreedsToXTooLarge},
  };
  // What the first conversion of the program sets up once (the layer's and
  // the test fixture's own) is not the conversion's.
  ConvertBytes(GridScene({{"Small", 3, 2, 0}}));
  for (const Case& c : cases) {
    const size_t live = allocation_counter::LiveBytes();
    allocation_counter::Scope scope;
    EXPECT_EQ(ConvertBytes(c.scene).result, c.result) << c.what;
    EXPECT_EQ(allocation_counter::LiveBytes(), live) << c.what;
    if (c.result != kThreedsToXDone) {
      EXPECT_LE(scope.Bytes(), 8 * c.scene.size()) << c.what;
    }
  }
}

}  // namespace
