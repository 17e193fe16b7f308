// `orvek-host convert` and `orvek-host dump` as a person runs them.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "orvek_host_run.h"

namespace {

// The test converter, built next to the test binary.
const std::string kConverter = std::string(ORVEK_BIN_DIR) + "/CoreTestConverter.dll";

TEST(HostCommands, ConvertWritesTheBlockAndDumpPrintsItsTree) {
  std::string out = std::string(ORVEK_BIN_DIR) + "/host-commands-test.kvx";
  // Removes any earlier output so the exists check proves that this convert wrote it.
  std::filesystem::remove(out);
  HostRun convert = RunOrvekHost("convert " + kConverter + " models/device " + out);
  ASSERT_EQ(convert.exitCode, 0) << convert.output;
  ASSERT_TRUE(std::filesystem::exists(out));

  HostRun dump = RunOrvekHost("dump " + out);
  ASSERT_EQ(dump.exitCode, 0) << dump.output;
  EXPECT_NE(dump.output.find("frame \"device\""), std::string::npos) << dump.output;
  // The dump prints each matrix row in brackets; this one is the identity.
  EXPECT_NE(dump.output.find("matrix [1 0 0 0] [0 1 0 0] [0 0 1 0] [0 0 0 1]"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("mesh fvf 0x12, 24 bytes per vertex, 3 vertices, 3 indices, triangle list (4)"),
            std::string::npos)
      << dump.output;
  EXPECT_NE(dump.output.find("no animation set"), std::string::npos) << dump.output;
  std::filesystem::remove(out);
}

TEST(HostCommands, DataFolderIsTheFolderOfTheOutput) {
  const ScratchFolder scratch("host-commands-out");
  const std::filesystem::path& folder = scratch.Folder();
  std::string out = (folder / "model.kvx").string();
  HostRun convert = RunOrvekHost("convert " + kConverter + " models/datafolder " + out);
  ASSERT_EQ(convert.exitCode, 0) << convert.output;
  HostRun dump = RunOrvekHost("dump " + out);
  // The printed frame name must be the output folder followed by a backslash, which is written as
  // an escaped backslash before the closing quote.
  EXPECT_NE(dump.output.find("frame \"" + folder.string() + "\\\""), std::string::npos) << dump.output;
}

TEST(HostCommands, FailedConversionIsAClearErrorAndNonZeroExit) {
  std::string out = std::string(ORVEK_BIN_DIR) + "/host-commands-reject.kvx";
  std::filesystem::remove(out);
  HostRun convert = RunOrvekHost("convert " + kConverter + " models/reject " + out);
  EXPECT_EQ(convert.exitCode, 1);
  EXPECT_NE(convert.output.find("could not convert 'models/reject'"), std::string::npos) << convert.output;
  // A failed conversion must leave no output file.
  EXPECT_FALSE(std::filesystem::exists(out));

  // A converter that cannot be loaded also exits with 1.
  HostRun missing = RunOrvekHost("convert NoSuchConverter.dll x " + out);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("cannot load converter"), std::string::npos) << missing.output;
}

TEST(HostCommands, DumpRefusesWhatIsNoBlock) {
  std::string path = std::string(ORVEK_BIN_DIR) + "/host-commands-garbage.kvx";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // Writes a text header of another format, which dump must not take for a block.
  std::fputs("xof 0303txt 0032\n", file);
  std::fclose(file);
  HostRun dump = RunOrvekHost("dump " + path);
  EXPECT_EQ(dump.exitCode, 1);
  EXPECT_NE(dump.output.find("no readable KVX block"), std::string::npos) << dump.output;
  // A path that does not exist also exits with 1.
  EXPECT_EQ(RunOrvekHost("dump " + path + ".missing").exitCode, 1);
  std::filesystem::remove(path);
}

}  // namespace
