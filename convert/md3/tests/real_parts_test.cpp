/*
 * Runs the part reader over shared test data: the parts of two player models, files of other
 * formats, truncated copies, and copies with one byte changed. Each test is skipped when
 * ORVEK_TESTDATA_DIR does not exist. Every read that does not return kRead must leave the part
 * empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "md3_test_support.h"

namespace {

using namespace md3_test;

std::string TestData(const std::string& relative) { return std::string(ORVEK_TESTDATA_DIR) + "/" + relative; }

// The macro leaves the test body through GTEST_SKIP, so it has to come first in each test.
#define REQUIRE_TESTDATA()                                                                       \
  if (!std::filesystem::exists(ORVEK_TESTDATA_DIR)) {                                            \
    GTEST_SKIP() << "shared test data not found at " << ORVEK_TESTDATA_DIR << "; skipping";     \
  }

// A file that cannot be opened gives an empty vector.
std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

TEST(Md3RealParts, ReadsThePartsOfBothModels) {
  REQUIRE_TESTDATA();
  struct Case {
    const char* file;
    uint32_t frames, tags, vertices, triangles;
    const char* surface;
    const char* firstShader;
  } cases[] = {
      {"md3/sarge/lower.md3", 213, 1, 278, 506, "l_legs", "grismlambert2SG"},
      {"md3/sarge/upper.md3", 155, 2, 435, 742, "u_torso", ""},  // stored without a folder
      {"md3/sarge/head.md3", 1, 0, 140, 276, "h_head", "lambert2SG"},
      {"md3/major/lower.md3", 213, 1, 370, 398, "l_lower", "majorlegs"},
      {"md3/major/upper.md3", 174, 2, 466, 540, "u_torso", "majortorso"},
      {"md3/major/head.md3", 1, 0, 139, 190, "h_head", "head"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    HeldPart held;
    ASSERT_EQ(held.ReadFile(TestData(c.file)), Md3ReadResult::kRead);
    const Md3Part& part = held.part;
    EXPECT_EQ(Md3FrameCount(part), c.frames);
    EXPECT_EQ(Md3TagCount(part), c.tags);
    ASSERT_EQ(part.surfaceCount, 1u);
    const Md3Surface& s = part.surfaces[0];
    char name[kMd3NameBytes + 1];
    Md3SurfaceName(s, name);
    EXPECT_STREQ(name, c.surface);
    // Each surface stores one position array per frame of its part, so its count equals the part's
    // frame count.
    EXPECT_EQ(s.framePositionCount, c.frames);
    EXPECT_EQ(Md3SurfaceVertexCount(s), c.vertices);
    EXPECT_EQ(Md3SurfaceTriangleCount(s), c.triangles);
    EXPECT_STREQ(s.shaderNames[0], c.firstShader);
    if (c.tags > 0) {
      // The torso and head tags are rotations: unit quaternions (sarge's
      // weapon tag is scaled as well).
      const float* q = part.tags[c.tags - 1].rotation;
      EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-3f);
    }
  }
}

TEST(Md3RealParts, FilesOfOtherFormatsAreNoParts) {
  REQUIRE_TESTDATA();
  for (const char* file : {"negative/quake1_w_axe.mdl", "negative/3dgs_mdl7_sphere.mdl", "negative/empty_0bytes.3ds",
                           "mdl/man.mdl", "3ds/s3d_cube.3ds"}) {
    SCOPED_TRACE(file);
    HeldPart held;
    EXPECT_EQ(held.ReadFile(TestData(file)), Md3ReadResult::kNotRead);
    EXPECT_TRUE(PartIsEmpty(held.part));
  }
}

// Cuts start at 8 bytes, which still hold the ident and version, and grow by 7. Every cut is
// kRefused rather than kNotRead, and the part is left empty.
TEST(Md3RealParts, RefusesCutsOfARealPart) {
  REQUIRE_TESTDATA();
  const std::vector<unsigned char> bytes = FileBytes(TestData("md3/sarge/head.md3"));
  ASSERT_EQ(bytes.size(), 5892u);
  for (size_t length = 8; length < bytes.size(); length += 7) {
    SCOPED_TRACE(length);
    HeldPart held;
    EXPECT_EQ(ReadMd3Bytes(bytes.data(), length, held.part), Md3ReadResult::kRefused);
    EXPECT_TRUE(PartIsEmpty(held.part));
  }
}

}  // namespace

namespace {

// Every byte is set to 0x80 and then to 0xFF, 9688 reads in all. Each read may succeed or fail,
// but a failed read must leave nothing behind.
TEST(Md3RealParts, SurvivesEveryByteOfARealPartChanged) {
  REQUIRE_TESTDATA();
  const std::vector<unsigned char> good = FileBytes(TestData("md3/major/head.md3"));
  ASSERT_EQ(good.size(), 4844u);
  for (size_t at = 0; at < good.size(); ++at) {
    for (unsigned char value : {0x80, 0xFF}) {
      std::vector<unsigned char> bytes = good;
      bytes[at] = value;
      HeldPart held;
      if (held.Read(bytes) != Md3ReadResult::kRead) {
        EXPECT_TRUE(PartIsEmpty(held.part)) << "byte " << at;
      }
    }
  }
}

}  // namespace
