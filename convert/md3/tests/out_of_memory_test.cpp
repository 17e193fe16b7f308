// A player model converted with each of its allocations failing in turn:
// every failure ends as Convert's false, with nothing of the conversion
// held, and the next conversion gives the same block. Its own program: it
// counts and fails every operator new of the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <convert/converter_frame.h>
#include <convert/kept_memory.h>
#include <frame_conversion.h>
#include <platform_d3d.h>
#include <platform_testing.h>

#include "md3_model_folder.h"
#include "md3_player_model.h"

namespace {

using namespace md3_test;

std::string HeldState() {
  std::string held = "setup loads " + std::to_string(platform::ModuleLoadCount(kSetupLibraryName));
  held += CurrentObject() ? ", an object" : ", no object";
  held += ", surface frames " + std::to_string(SurfaceFrameList().size());
  held += ", device objects " + std::to_string(platform::LiveDirect3DObjects());
  return held;
}

failing_allocation::Conversion ConversionOf(const std::string& modelPath) {
  return failing_allocation::FrameConversion(modelPath, HeldState);
}

void ExpectEveryFailureClean(const std::string& modelPath) {
  const failing_allocation::Table table = failing_allocation::RunWithEachAllocationFailing(ConversionOf(modelPath));
  std::cout << modelPath << ": " << failing_allocation::Describe(table) << "\n";
  EXPECT_GT(table.allocations, 0u);
  EXPECT_EQ(table.reached, table.allocations) << "every run reaches the allocation armed";
  EXPECT_EQ(table.failed, table.allocations);
  EXPECT_EQ(table.sameBlockAfter, table.allocations);
  for (size_t i = 0; i < table.faults.size() && i < 20; ++i) ADD_FAILURE() << table.faults[i];
}

// Three parts with tags, surfaces over several frames and shader names:
// every reading and building step of the converter allocates in it.
TEST(Md3OutOfMemory, AFixtureModelFailsCleanlyAtEveryAllocation) {
  ModelFolder folder;
  folder.Write("lower", MakeFixtureModel(3, 2, {MakeFixtureSurface("l_legs", 5, 3), MakeFixtureSurface("l_feet", 4, 3)}));
  folder.Write("upper", MakeFixtureModel(3, 1, {MakeFixtureSurface("u_torso", 6, 3, "models/x/red.tga")}));
  folder.Write("head", MakeFixtureModel(1, 0, {MakeFixtureSurface("h_head", 4, 1, "")}));
  ExpectEveryFailureClean(folder.ModelPath());
}

TEST(Md3OutOfMemory, ARealModelFailsCleanlyAtEveryAllocation) {
  const std::filesystem::path sarge = std::filesystem::path(ORVEK_TESTDATA_DIR) / "md3" / "sarge";
  if (!std::filesystem::exists(sarge / "head.md3")) GTEST_SKIP() << "no test data at " << sarge;
  // Its head part, the smallest, with the fixture's lower part beside it.
  ModelFolder folder;
  std::filesystem::copy_file(sarge / "head.md3", folder.Folder() + "head.md3");
  folder.Write("lower", MakeFixtureModel(2, 1, {MakeFixtureSurface("l_legs", 3, 2)}));
  ExpectEveryFailureClean(folder.ModelPath());
}

}  // namespace
