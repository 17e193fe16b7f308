// The RESOURCES lines of `orvek-host run`, and a search shown end to end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <runtime/plugin.h>
#include <runtime/resource_modules.h>
#include <runtime/script.h>

namespace {

// The script's return code and all it wrote to its two streams.
struct ScriptRun {
  int rc;
  std::string out;
  std::string err;
};

// Resource records are reset before and after the run, so each script starts from none and leaves
// none. The plugin is unloaded before the resource modules.
ScriptRun RunResourcesScript(std::istream& script) {
  runtime::ResetResourceRecords();
  runtime::Plugin plugin;
  std::ostringstream out, err;
  int rc = runtime::RunScript(plugin, script, out, err);
  plugin.Unload();
  runtime::UnloadResourceModules();
  runtime::ResetResourceRecords();
  return {rc, out.str(), err.str()};
}

// The answers are interleaved with "asked" lines. Each names the module and the function a
// RESOURCES ASKED line reports, with the arguments it got: number ranges for each search, and for
// the camera calls the distance with its float bits.
TEST(ResourcesScript, WalkthroughShowsWhatEachRuntimeFunctionWasAsked) {
  std::ifstream script(FERRISK_TESTS_DIR "/search_walkthrough.txt");
  ASSERT_TRUE(script) << "walkthrough script missing";
  ScriptRun r = RunResourcesScript(script);
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out,
            "4\n"
            "6\n"
            "asked OrvekObjectDebug.dll ?GetExist@@YAHH@Z 1-4, 1-6\n"
            "0\n"
            "asked OrvekLightDebug.dll ?GetExistEx@@YAHH@Z 1-7\n"
            "640\n"
            "5\n"
            "asked OrvekImageDebug.dll ?GetWidth@@YAHH@Z 5\n"
            "asked OrvekMatrixDebug.dll ?GetZSegments@@YAHH@Z 2\n"
            "asked OrvekCameraDebug.dll ?MoveLeft@@YAXHM@Z camera 0 distance 2.5 bits 0x40200000\n"
            "asked OrvekCameraDebug.dll ?MoveDown@@YAXHM@Z camera 1 distance -0.5 bits 0xbf000000\n");
}

TEST(ResourcesScript, BadLinesStopTheScriptWithTheirLine) {
  const char* cases[][2] = {
      {"RESOURCES USE WIDGET 1", "line 1: RESOURCES USE takes a kind (OBJECT, IMAGE, ...) and numbers\n"},
      {"RESOURCES USE OBJECT 3-1", "line 1: not a number or range: 3-1\n"},
      {"RESOURCES USE OBJECT 99999999999", "line 1: not a number or range: 99999999999\n"},
      {"RESOURCES USE OBJECT 1-2000000", "line 1: not a number or range: 1-2000000\n"},
      {"RESOURCES IMAGE 1 2", "line 1: RESOURCES IMAGE takes 3 numbers\n"},
      {"RESOURCES MATRIX 1 2 3 4 x", "line 1: not a number: x\n"},
      {"RESOURCES", "line 1: RESOURCES takes MODULES, USE, FREE, IMAGE, MATRIX or ASKED\n"},
      {"RESOURCES ASKED OBJECT", "line 1: unknown RESOURCES line: ASKED OBJECT\n"},
  };
  for (const auto& c : cases) {
    std::istringstream script(c[0]);
    ScriptRun r = RunResourcesScript(script);
    EXPECT_EQ(r.rc, 1) << c[0];
    EXPECT_EQ(r.err, c[1]) << c[0];
  }
}

// "asked nothing" is printed when nothing has been asked yet. After 2 and 4 are freed from 1 to
// 10, FIND FREE gives 2. Once 1 is freed too, it gives 1, the lowest free number each time.
TEST(ResourcesScript, FreeMarksNumbersFreeAgainAndAskedNothingIsSaid) {
  std::istringstream script(
      "LOAD Ferrisk.dll\n"
      "RESOURCES ASKED\n"
      "RESOURCES MODULES\n"
      "SET RESOURCE SEARCH RANDOM 0\n"
      "RESOURCES USE TERRAIN 1-10\n"
      "RESOURCES FREE TERRAIN 2, 4\n"
      "FIND FREE TERRAIN\n"
      "RESOURCES FREE TERRAIN 1\n"
      "FIND FREE TERRAIN\n");
  ScriptRun r = RunResourcesScript(script);
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "asked nothing\n2\n1\n");
}

}  // namespace
