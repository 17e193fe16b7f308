// A whole program's commands replayed from a script file, with the string
// allocator watching every result and every file name.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <runtime/runtime_strings.h>
#include <runtime/script.h>

#include "store_test_support.h"

namespace {

using store_test::ReadFile;

class StoreScriptTest : public store_test::ScratchFolder {};

TEST_F(StoreScriptTest, ReplaysAProgramWithoutLeakOrDoubleFree) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);  // the cached store's relative file lands here
  const char* windows = std::getenv("ORVEK_WINDOWS_DIR");
  std::string previousWindows = windows ? windows : "";
  setenv("ORVEK_WINDOWS_DIR", dir_.c_str(), 1);  // and the INI store's, in the Windows directory

  runtime::ResetStringCounters();
  size_t live = runtime::StringStats().live;
  std::ifstream script(std::string(DATASTORE_SCRIPTS_DIR) + "/stores.txt");
  ASSERT_TRUE(script.good());
  std::ostringstream out, err;
  {
    runtime::Plugin plugin;
    EXPECT_EQ(runtime::RunScript(plugin, script, out, err), 0) << err.str();
  }  // unloads: the cached store writes save.ini
  EXPECT_EQ(out.str(), ReadFile(std::string(DATASTORE_SCRIPTS_DIR) + "/stores.expected"));

  runtime::StringAllocatorStats s = runtime::StringStats();
  EXPECT_EQ(s.live, live);
  EXPECT_EQ(s.doubleFrees, 0u);
  EXPECT_EQ(s.foreignFrees, 0u);
  EXPECT_EQ(s.nullFrees, 0u);
  EXPECT_EQ(s.frees, s.allocations);

  EXPECT_EQ(ReadFile(Path("save.ini")), "top=1\n\n[player]\nname=Bob\nscore=250\n\n[sound]\nvolume=0.5\n\n");
  EXPECT_EQ(ReadFile(Path("settings.ini")), "[Video]\r\nWidth=640\r\nGamma=1.500000\r\n");
  ASSERT_EQ(chdir(previous), 0);
  if (windows) setenv("ORVEK_WINDOWS_DIR", previousWindows.c_str(), 1);
  else unsetenv("ORVEK_WINDOWS_DIR");
}

}  // namespace
