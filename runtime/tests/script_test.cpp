// orvek-host run: commands chosen by name and argument letters, errors with
// their line numbers.
#include <gtest/gtest.h>

#include <sstream>

#include <runtime/runtime_strings.h>
#include <runtime/script.h>

namespace {

// Exit code plus everything the run wrote to its output and error streams.
struct ScriptRun {
  int rc;
  std::string out;
  std::string err;
};

// A fresh Plugin per call means no loaded plug-in carries over from an earlier run.
ScriptRun RunText(const std::string& text) {
  runtime::Plugin plugin;
  std::istringstream in(text);
  std::ostringstream out, err;
  int rc = runtime::RunScript(plugin, in, out, err);
  return ScriptRun{rc, out.str(), err.str()};
}

// The comment and the blank line print nothing. "TO WORD -1" shows the unsigned 4294967295, and a
// null string result prints as "(null)".
TEST(Script, RunsCommandsAndPrintsEachResultOnItsOwnLine) {
  ScriptRun r = RunText(
      "# a comment\n"
      "LOAD BoundaryProbe.dll\n"
      "\n"
      "SUM 2, -5\n"
      "HALF 3\n"
      "HALF 0.5\n"
      "TO WORD -1\n"
      "ECHO$ \"with, comma\"\n"
      "NULL TEXT$ 1\n"
      "THIRD 3\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "-3\n1.5\n0.25\n4294967295\nwith, comma\n(null)\n1\n");
}

TEST(Script, ErrorsNameTheLine) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"SUM 1, 2\n", "line 1: no plug-in loaded"},
      {"LOAD BoundaryProbe.dll\nNO SUCH COMMAND 1\n", "line 2: unknown command"},
      {"LOAD BoundaryProbe.dll\nSUM 1\n", "line 2: no form of SUM takes (integer)"},
      {"LOAD BoundaryProbe.dll\n\nSUM \"a\", 2\n", "line 3: no form of SUM takes (string, integer)"},
      {"LOAD BoundaryProbe.dll\nECHO$ \"open\n", "line 2: unterminated string"},
      {"LOAD BoundaryProbe.dll\nSUM 1, x\n", "line 2: not a number"},
      {"LOAD BoundaryProbe.dll\nSTORE ARRAY a(), 1\n", "line 2: no array variable a()"},
      {"LOAD NoSuchPlugin.dll\n", "line 1: cannot load NoSuchPlugin.dll"},
  };
  for (const Case& c : cases) {
    ScriptRun r = RunText(c.script);
    EXPECT_EQ(r.rc, 1) << c.script;
    EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << "got: " << r.err;
  }
}

// Of the four string commands, only the three ECHO$ calls allocate, as the expected count of 3
// shows. Unchanged live strings mean each returned string was freed.
TEST(Script, LeavesNoStringBehind) {
  runtime::StringAllocatorStats before = runtime::StringStats();
  ScriptRun r = RunText("LOAD BoundaryProbe.dll\nECHO$ \"a\"\nECHO$ \"b\"\nNULL TEXT$ 0\nECHO$ \"c\"\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  runtime::StringAllocatorStats after = runtime::StringStats();
  EXPECT_EQ(after.live, before.live);
  EXPECT_EQ(after.allocations - before.allocations, 3u);
  EXPECT_EQ(after.doubleFrees, before.doubleFrees);
  EXPECT_EQ(after.foreignFrees, before.foreignFrees);
}

}  // namespace
