// `orvek-host run` scripts on array variables: DIM makes them, name() passes
// them as "H", PRINT shows them, "*" results are stored into them.
#include <sstream>

#include <gtest/gtest.h>

#include <runtime/array_blocks.h>
#include <runtime/core_library.h>
#include <runtime/script.h>

#include "halvenor_test_support.h"

namespace halvenor_test {
namespace {

// The script's exit code and its captured output and error text.
struct ScriptRun {
  int rc;
  std::string out, err;
};

// Feeds the script text to runtime::RunScript with the loaded plug-in and captures both output
// streams.
ScriptRun RunArrayScript(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out, err;
  int rc = runtime::RunScript(Halvenor(), in, out, err);
  return {rc, out.str(), err.str()};
}

TEST(ArrayScript, SortsAndPrintsInTableOrder) {
  // The ranged sort over items 1 to 3 finds 1, 2, 5 already ordered, so the second print repeats
  // the first. s() gets 3 values for 4 items, so its last item is NULL, and the sort puts both
  // NULLs first. The quoted "a, b" stays one value. CLEAR sets every item to NULL. f() gets 2
  // values for 3 items, so its last prints 0.
  ScriptRun r = RunArrayScript(
      "DIM a(5) TYPE 0 = 3, 1, 2, 5, 4\n"
      "PRINT a()\n"
      "SORT ARRAY a(), 1, 3\n"
      "PRINT a()\n"
      "REVERSE SORT ARRAY a()\n"
      "PRINT a()\n"
      "GET ARRAY SIZE a()\n"
      "GET ARRAY ITEM SIZE a()\n"
      "DIM s(4) TYPE 2 = \"pear\", NULL, \"a, b\"\n"
      "SORT ARRAY s()\n"
      "PRINT s()\n"
      "CLEAR ARRAY s()\n"
      "PRINT s()\n"
      "DIM f(3) TYPE 7 = 0.5, -2\n"
      "PRINT f()\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out,
            "3, 1, 2, 5, 4\n"
            "3, 1, 2, 5, 4\n"
            "5, 4, 3, 2, 1\n"
            "5\n"
            "4\n"
            "NULL, NULL, \"a, b\", \"pear\"\n"
            "NULL, NULL, NULL, NULL\n"
            "0.5, -2, 0\n");
}

// LINK stores the block's number into a() and hands a()'s own block to UnDimDD once. GET ARRAY PTR
// prints that number. UNLINK stores 0, so a() then prints "(no array)" and reports size 0 while
// the linked block still exists.
TEST(ArrayScript, LinkAndUnlinkStoreTheirResultIntoTheVariable) {
  ArrayScope arrays;
  uint32_t block = arrays.Keep(MakeInts({7, 8, 9}));
  runtime::UnDimRequests().clear();
  ScriptRun r = RunArrayScript(
      "DIM a(2) TYPE 0 = 1, 2\n"
      "LINK ARRAY TO POINTER a(), " + std::to_string(block) + "\n"
      "PRINT a()\n"
      "GET ARRAY PTR a()\n"
      "UNLINK ARRAY POINTER a()\n"
      "PRINT a()\n"
      "GET ARRAY SIZE a()\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "7, 8, 9\n" + std::to_string(block) + "\n(no array)\n0\n");
  EXPECT_EQ(runtime::UnDimRequests().size(), 1u);  // a()'s own block
  EXPECT_TRUE(runtime::IsArrayBlock(block));
}

TEST(ArrayScript, RefusesMalformedArrayLines) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"DIM a(3) TYPE 10\n", "line 1: not an element type code (0 to 9): 10\n"},
      {"DIM a(2) TYPE 0 = 1, 2, 3\n", "line 1: 3 values for 2 items\n"},
      {"DIM a(2) TYPE 3 = 256\n", "line 1: type 3 cannot hold 256\n"},
      {"DIM a(2) TYPE 6 = -1\n", "line 1: type 6 cannot hold -1\n"},
      {"DIM a(2) TYPE 2 = pear\n", "line 1: type 2 cannot hold pear\n"},
      {"DIM a(2) TYPE 2 = \"pear\n", "line 1: unterminated string\n"},
      {"DIM a(-1) TYPE 0\n", "line 1: not an item count: -1\n"},
      {"DIM a(2)\n", "line 1: usage: DIM name(count) TYPE code = v1, v2, ...\n"},
      {"DIM 1a(2) TYPE 0\n", "line 1: not an array name: 1a\n"},
      {"DIM a(1) TYPE 0\nDIM a(1) TYPE 0\n", "line 2: a() already holds an array\n"},
      {"PRINT b()\n", "line 1: no array variable b()\n"},
      {"PRINT b\n", "line 1: usage: PRINT name()\n"},
      {"SORT ARRAY b()\n", "line 1: no array variable b()\n"},
  };
  for (const Case& c : cases) {
    ScriptRun r = RunArrayScript(c.script);
    EXPECT_EQ(r.rc, 1) << c.script;
    EXPECT_EQ(r.err, c.error) << c.script;
  }
}

// Once UNLINK has stored 0 into a(), DIM may make a new array in it, and of another type.
TEST(ArrayScript, DimAgainAfterUnlinkMakesANewArray) {
  ScriptRun r = RunArrayScript(
      "DIM a(1) TYPE 0 = 5\n"
      "UNLINK ARRAY POINTER a()\n"
      "DIM a(2) TYPE 5 = 65535, 1\n"
      "PRINT a()\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "65535, 1\n");
}

}  // namespace
}  // namespace halvenor_test
