// An MDL model converted with each of its allocations failing in turn: every
// failure ends as Convert's false, with nothing of the conversion held (no
// memory, descriptor, device object, object or reader state), and the next
// conversion gives the same block. Its own program: it counts and fails
// every operator new of the process.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <convert/converter_frame.h>
#include <convert/kept_memory.h>
#include <frame_conversion.h>
#include <platform_d3d.h>
#include <platform_testing.h>

#include "fixture_models.h"
#include "mdl_reader_state.h"

namespace {

namespace fs = std::filesystem;

std::string HeldState() {
  const MdlReaderState& state = MdlState();
  std::string held = "setup loads " + std::to_string(platform::ModuleLoadCount(kSetupLibraryName));
  held += CurrentObject() ? ", an object" : ", no object";
  held += state.file ? ", a file" : ", no file";
  held += ", strips " + std::to_string(state.strips.capacity()) + "/" + std::to_string(state.stripCount);
  held += ", samples " + std::string(state.samples.matrices ? "held" : "none");
  held += ", device objects " + std::to_string(platform::LiveDirect3DObjects());
  return held;
}

failing_allocation::Conversion ConversionOf(const std::string& modelPath) {
  return failing_allocation::FrameConversion(modelPath, HeldState);
}

class MdlOutOfMemory : public testing::Test {
 protected:
  // The texture files go to a data folder below a TMP of the test's own.
  void SetUp() override {
    const char* tmp = std::getenv("TMP");
    hadTmp_ = tmp != nullptr;
    if (tmp) savedTmp_ = tmp;
    ::setenv("TMP", folder_.c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_) {
      ::setenv("TMP", savedTmp_.c_str(), 1);
    } else {
      ::unsetenv("TMP");
    }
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

  ScratchFolder scratch_{"mdl-out-of-memory"};
  const fs::path& folder_ = scratch_.Folder();
  std::string savedTmp_;
  bool hadTmp_ = false;
};

// Two bones over three frames, a texture written as a file, a strip and a
// fan: every reading and building step of the converter allocates in it.
TEST_F(MdlOutOfMemory, AFixtureModelFailsCleanlyAtEveryAllocation) {
  mdl_test::Model model = mdl_test::GoodModel();
  // A second texture, resampled from 6 x 3 to 8 x 4.
  mdl_test::Texture wide;
  wide.name = "wide.bmp";
  wide.width = 6;
  wide.height = 3;
  model.textures.push_back(wide);
  // A strip of two vertices, which gets no computed normal.
  model.meshes[0].commands.pop_back();
  model.meshes[0].Strip({{0, 0, 0}, {1, 1, 1}}).End();
  ExpectEveryFailureClean(mdl_test::WriteTempFile("fixture.mdl", model.Build()));
}

TEST_F(MdlOutOfMemory, ARealModelFailsCleanlyAtEveryAllocation) {
  const fs::path model = fs::path(ORVEK_TESTDATA_DIR) / "mdl" / "blend_additive.mdl";
  if (!fs::exists(model)) GTEST_SKIP() << "no test data at " << model;
  ExpectEveryFailureClean(model.string());
}

}  // namespace
