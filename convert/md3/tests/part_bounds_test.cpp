#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "md3_test_support.h"

namespace {

using namespace md3_test;

// A part with two frames, two tags and two surfaces: small, but with every
// block present.
Md3FixtureModel GoodModel() {
  Md3FixtureSurface a = MakeFixtureSurface("a_one", 4, 2);
  a.shaders.push_back("models/y/second.tga");
  return MakeFixtureModel(2, 2, {a, MakeFixtureSurface("a_two", 3, 2)});
}

constexpr size_t kFirstSurface = 108 + 2 * 56 + 2 * 2 * 112;

TEST(Md3PartBounds, AcceptsTheGoodModel) {
  HeldPart held;
  EXPECT_EQ(held.Read(GoodModel()), Md3ReadResult::kRead);
}

TEST(Md3PartBounds, ReadsNoMoreSurfaceFramesThanThePartHas) {
  struct Case {
    const char* what;
    int partFrames, vertices, surfaceFrames;
    std::optional<int32_t> storedFrames;
    uint32_t read;
  } cases[] = {
      {"as many as the part", 2, 3, 2, {}, 2},
      {"one more than the part, all in the file", 2, 3, 3, {}, 2},
      {"fewer than the part", 3, 3, 2, {}, 2},
      // Without vertices every frame count passes the file's bounds.
      {"no vertices and the largest count", 2, 0, 0, INT32_MAX, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Md3FixtureSurface surface = MakeFixtureSurface("l_legs", c.vertices, c.surfaceFrames);
    surface.frameCount = c.storedFrames;
    HeldPart held;
    ASSERT_EQ(held.Read(MakeFixtureModel(c.partFrames, 1, {surface})), Md3ReadResult::kRead);
    const Md3Surface& read = held.part.surfaces[0];
    EXPECT_EQ(read.framePositionCount, c.read);
    // The header stays as stored.
    EXPECT_EQ(Md3SurfaceFrameCount(read), static_cast<uint32_t>(c.storedFrames.value_or(c.surfaceFrames)));
    if (c.vertices > 1) {
      // Vertex 1 of frame 1: stored (64 * 2, 64, -64).
      EXPECT_EQ(read.framePositions[1][3], 2.0f);
      EXPECT_EQ(read.framePositions[1][5], -1.0f);
    }
  }
}

TEST(Md3PartBounds, RefusesCountsAndOffsetsThatPointOutsideTheFile) {
  const std::vector<unsigned char> good = WriteMd3(GoodModel());
  const int32_t size = static_cast<int32_t>(good.size());
  const size_t s = kFirstSurface;
  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
  } cases[] = {
      {"frame count negative", [](auto& b) { PutInt32(b, 76, -1); }},
      {"frame records past the end", [&](auto& b) { PutInt32(b, 76, size / 56); }},
      {"tag count negative", [](auto& b) { PutInt32(b, 80, -2); }},
      {"tag records past the end", [&](auto& b) { PutInt32(b, 80, size / 100); }},
      {"tag count at its maximum", [](auto& b) { PutInt32(b, 80, INT32_MAX); }},
      {"surface count negative", [](auto& b) { PutInt32(b, 84, -1); }},
      {"one surface too many", [](auto& b) { PutInt32(b, 84, 3); }},
      {"surface count at its maximum", [](auto& b) { PutInt32(b, 84, INT32_MAX); }},
      {"surface frame count negative", [&](auto& b) { PutInt32(b, s + 72, -1); }},
      {"shader count negative", [&](auto& b) { PutInt32(b, s + 76, -1); }},
      {"shader records past the end", [&](auto& b) { PutInt32(b, s + 76, size / 68); }},
      {"vertex count negative", [&](auto& b) { PutInt32(b, s + 80, -1); }},
      {"vertices past the end", [&](auto& b) { PutInt32(b, s + 80, size / 16); }},
      {"more vertices than 16-bit indices reach", [&](auto& b) { PutInt32(b, s + 80, 65537); }},
      {"triangle count negative", [&](auto& b) { PutInt32(b, s + 84, -1); }},
      {"triangles past the end", [&](auto& b) { PutInt32(b, s + 84, size / 12); }},
      {"triangle offset past the end", [&](auto& b) { PutInt32(b, s + 88, size); }},
      {"triangle offset negative", [&](auto& b) { PutInt32(b, s + 88, -12); }},
      {"shader offset past the end", [&](auto& b) { PutInt32(b, s + 92, size - 60); }},
      {"texture coordinates past the end", [&](auto& b) { PutInt32(b, s + 96, size - static_cast<int32_t>(s)); }},
      {"vertex offset past the end", [&](auto& b) { PutInt32(b, s + 100, size); }},
      {"vertex offset at its maximum", [&](auto& b) { PutInt32(b, s + 100, INT32_MAX); }},
      {"end offset past the end", [&](auto& b) { PutInt32(b, s + 104, size); }},
      {"end offset inside the surface header", [&](auto& b) { PutInt32(b, s + 104, 100); }},
      {"end offset zero", [&](auto& b) { PutInt32(b, s + 104, 0); }},
      {"end offset negative", [&](auto& b) { PutInt32(b, s + 104, -108); }},
      {"triangle index equal to the vertex count", [&](auto& b) { PutInt32(b, s + 108 + 2 * 68, 4); }},
      {"triangle index negative", [&](auto& b) { PutInt32(b, s + 108 + 2 * 68 + 8, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes = good;
    c.damage(bytes);
    HeldPart held;
    EXPECT_EQ(held.Read(bytes), Md3ReadResult::kRefused);
    EXPECT_TRUE(PartIsEmpty(held.part)) << "nothing of a refused part is kept";
  }
}

TEST(Md3PartBounds, RefusesEveryCutOfAGoodFile) {
  const std::vector<unsigned char> good = WriteMd3(GoodModel());
  for (size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<long>(length));
    HeldPart held;
    // Eight bytes are enough to tell an MD3 part from any other file.
    EXPECT_EQ(held.Read(cut), length < 8 ? Md3ReadResult::kNotRead : Md3ReadResult::kRefused);
    EXPECT_TRUE(PartIsEmpty(held.part));
  }
}

TEST(Md3PartBounds, SurvivesEveryByteOfTheFileChanged) {
  // Whatever a single damaged byte does to the counts and offsets, the reader
  // either reads the part or leaves it empty; the sanitizers catch a read
  // outside the bytes.
  const std::vector<unsigned char> good = WriteMd3(GoodModel());
  size_t refused = 0;
  for (size_t at = 0; at < good.size(); ++at) {
    for (unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
      std::vector<unsigned char> bytes = good;
      bytes[at] = value;
      HeldPart held;
      Md3ReadResult result = held.Read(bytes);
      if (result != Md3ReadResult::kRead) {
        ++refused;
        EXPECT_TRUE(PartIsEmpty(held.part)) << "byte " << at << " = " << int(value);
      } else {
        EXPECT_EQ(held.part.surfaceCount, Md3SurfaceCount(held.part));
      }
    }
  }
  EXPECT_GT(refused, 0u);
}

}  // namespace
