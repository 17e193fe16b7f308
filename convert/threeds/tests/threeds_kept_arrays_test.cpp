// The reader's arrays kept from one mesh and pass to the next: what a mesh
// leaves behind never shows in the next one's text, and at the end of a
// conversion they are released.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "threeds_conversion.h"
#include <threeds_chunk_builder.h>
#include "threeds_grid_scene.h"
#include "threeds_kept_arrays.h"

namespace {

using namespace fixture;

TEST(KeptArray, GrowsOnlyWhenTooSmallAndKeepsWhatItIsAskedToKeep) {
  KeptArray kept;
  auto* first = static_cast<unsigned char*>(kept.Take(100));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(kept.Bytes(), 100u);
  std::memset(first, 7, 100);
  // Smaller or equal: the same memory, its bytes as they were.
  EXPECT_EQ(kept.Take(40), first);
  EXPECT_EQ(kept.Take(100), first);
  EXPECT_EQ(first[99], 7);
  auto* grown = static_cast<unsigned char*>(kept.Grow(5000, 60));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(kept.Bytes(), 5000u);
  for (int i = 0; i < 60; ++i) ASSERT_EQ(grown[i], 7) << i;
  kept.Release();
  EXPECT_EQ(kept.Bytes(), 0u);
}

// One with two materials and a face of neither (written as three face group
// parts) and one with fewer mapping pairs than vertices (whose pairs are
// padded).
std::vector<Chunk> SmallObjects() {
  return {Object("Parts", {TriMesh({Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}),
                                     Faces({{0, 1, 2}, {1, 3, 2}, {0, 3, 2}})
                                         .Add(FaceMaterial("Red", 1))
                                         .Add(Chunk(0x4130).Text("Blue").Word(1).Word(1)),
                                     Mapping({{0.5f, 0.25f}})})}),
          Object("Padded", {TriMesh({Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), Faces({{0, 1, 2}}),
                                     Mapping({{0.5f, 0.25f}})})})};
}

Chunk Materials() {
  return Chunk(0xAFFF).Add(Chunk(0xA000).Text("Red")).Add(Chunk(0xA020).Add(Color24(255, 0, 0)));
}

// A mesh after a larger one, in the same conversion and in the next, is
// written as it is on its own: nothing of the larger one's vertices,
// normals, mapping pairs or face groups shows in it.
TEST(KeptArrays, AMeshAfterALargerOneIsWrittenAsOnItsOwn) {
  auto scene = [](const Chunk* before) {
    Chunk editor = Editor({Materials()});
    if (before != nullptr) editor.Add(*before);
    for (const Chunk& object : SmallObjects()) editor.Add(object);
    return Scene({editor});
  };
  const std::string alone = Body(ConvertBytes(scene(nullptr)));
  ASSERT_TRUE(Contains(alone, "Frame Parts_2 {")) << alone;
  ASSERT_TRUE(Contains(alone, "MeshTextureCoords {\n3;\n0.500000;-0.250000;,\n0.000000;-0.000000;,\n"
                              "0.000000;-0.000000;;\n}\n"))
      << alone;

  const Chunk larger = GridChunk({"Larger", 40, 30, 5});
  const std::string both = Body(ConvertBytes(scene(&larger)));
  const size_t small = both.find("Frame Parts {");
  ASSERT_NE(small, std::string::npos) << both;
  EXPECT_EQ(both.substr(small), alone.substr(alone.find("Frame Parts {")));

  ConvertBytes(GridScene({{"Grid", 60, 40, 0}}));
  EXPECT_EQ(Body(ConvertBytes(scene(nullptr))), alone);
}

// A scene converts the same when converted again: each conversion's arrays
// are its own.
TEST(KeptArrays, ASceneConvertsTheSameEachTime) {
  const Bytes scene = GridScene({{"Big", 150, 100, 0}, {"Left", 20, 10, 1000}});
  const ConversionRun first = ConvertBytes(scene);
  ASSERT_EQ(first.result, 0);
  const ConversionRun again = ConvertBytes(scene);
  ASSERT_EQ(again.result, 0);
  EXPECT_EQ(again.text, first.text);
  EXPECT_EQ(again.trace, first.trace);
}

}  // namespace
