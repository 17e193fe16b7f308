/*
 * Tests MakePartFileNames, which cuts a model path at its last dot and writes the lower, upper and
 * head file names and the model folder into one shared set of buffers, read back through
 * PartFileNames(). A call that succeeds replaces every name from the call before, and a refused
 * call leaves all four names empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "md3_part_names.h"

namespace {

// The base is everything before the last dot past the first character, so "a.b/c" gives "a": a dot
// in a folder name counts as well.
TEST(Md3PartNames, FormsTheThreePartsAndTheFolderFromThePathWithoutItsExtension) {
  struct Case {
    const char* path;
    const char* base;
  } cases[] = {
      {"models/sarge.md3", "models/sarge"},
      {"a/b.md3", "a/b"},
      {"a.b/c", "a"},          // no extension: cut at the folder's dot
      {"noext", ""},           // nothing to cut: the base stays empty
      {".md3", ""},            // the first character is not examined
      {"x.", "x"},
      {"a.b.c", "a.b"},        // the last dot counts
      {"C:\\models\\major.md3", "C:\\models\\major"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(MakePartFileNames(c.path));
    const std::string base = c.base;
    EXPECT_EQ(PartFileNames().lower, base + "/lower.md3");
    EXPECT_EQ(PartFileNames().upper, base + "/upper.md3");
    EXPECT_EQ(PartFileNames().head, base + "/head.md3");
    EXPECT_EQ(PartFileNames().modelFolder, base + "/");
  }
}

// A 245-character base plus "/lower.md3" makes a lower name of exactly 255 characters; one more
// base character makes 256 and is refused.
TEST(Md3PartNames, RefusesABaseThatDoesNotFitTheNameBuffers) {
  // "/lower.md3" adds ten characters to the base; 255 characters fit.
  const std::string longest(245, 'a');
  ASSERT_TRUE(MakePartFileNames((longest + ".md3").c_str()));
  EXPECT_EQ(std::string(PartFileNames().lower).size(), 255u);
  EXPECT_EQ(PartFileNames().upper, longest + "/upper.md3");

  for (size_t length : {246u, 300u, 2000u}) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(MakePartFileNames((std::string(length, 'a') + ".md3").c_str()));
    // The successful 245-character call just before shows that a refusal clears its names rather
    // than leaving them in place.
    EXPECT_STREQ(PartFileNames().lower, "");
    EXPECT_STREQ(PartFileNames().upper, "");
    EXPECT_STREQ(PartFileNames().head, "");
    EXPECT_STREQ(PartFileNames().modelFolder, "");
  }
  EXPECT_FALSE(MakePartFileNames(nullptr));
}

TEST(Md3PartNames, EachCallReplacesTheNamesOfTheLast) {
  // The longer first path checks that the shorter second one leaves no tail of it behind in the
  // buffers.
  ASSERT_TRUE(MakePartFileNames("first/long/folder/name.md3"));
  ASSERT_TRUE(MakePartFileNames("b.md3"));
  EXPECT_STREQ(PartFileNames().lower, "b/lower.md3");
  EXPECT_STREQ(PartFileNames().modelFolder, "b/");
}

}  // namespace
