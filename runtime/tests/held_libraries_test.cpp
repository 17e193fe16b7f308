// The stand-in holds the runtime's libraries as the runtime does: a
// converter's load of the setup library in every Convert is then a
// reference to the loaded module, found without a search, and its Free lets
// only that reference go. The blocks of the shared models stay as they were.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <platform_testing.h>
#include <runtime/converter_host.h>
#include <runtime/core_block.h>
#include <runtime/held_libraries.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

constexpr char kSetup[] = "OrvekSetupDebug.dll";

TEST(HeldLibraries, HoldingThemTwiceIsOneReferenceAndReleaseLetsThemGo) {
  ASSERT_TRUE(runtime::HoldRuntimeLibraries());
  ASSERT_TRUE(runtime::HoldRuntimeLibraries());
  for (const std::string& name : runtime::HeldLibraryNames()) EXPECT_EQ(platform::ModuleLoadCount(name), 1u) << name;
  runtime::ReleaseRuntimeLibraries();
  for (const std::string& name : runtime::HeldLibraryNames()) EXPECT_EQ(platform::ModuleLoadCount(name), 0u) << name;
}

// FNV-1a over the block: any changed byte changes it.
uint64_t Digest(const unsigned char* bytes, uint32_t size) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (uint32_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3u;
  return hash;
}

class HeldConversions : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(fs::path(ORVEK_TESTDATA_DIR) / "mdl")) GTEST_SKIP() << "no shared test data";
    runtime::SetDataFolderPath(folder_.c_str());
    // Relative model paths, so that the texture names the MD3 converter
    // puts into the block do not depend on where the data lies.
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, saved_), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(ORVEK_TESTDATA_DIR));
    ASSERT_TRUE(runtime::HoldRuntimeLibraries());
  }
  void TearDown() override {
    runtime::ReleaseRuntimeLibraries();
    if (saved_[0]) SetCurrentDirectoryA(saved_);
    runtime::SetDataFolderPath(nullptr);
  }
  ScratchFolder scratch_{"orvek-held"};
  const fs::path& folder_ = scratch_.Folder();
  char saved_[MAX_PATH] = {};
};

TEST_F(HeldConversions, SetupLibraryIsFoundLoadedAndStaysLoaded) {
  for (int round = 0; round < 2; ++round) {
    const size_t opens = platform::ModuleOpenCount(kSetup);
    const size_t searches = platform::LibrarySearchCount();
    size_t searchesByConvert = 0, setupReferences = 0;
    runtime::ConversionResult result =
        runtime::ConvertWithLibrary("Hastrel.dll", "mdl/man.mdl", [&](const unsigned char*, uint32_t) {
          searchesByConvert = platform::LibrarySearchCount() - searches;
          setupReferences = platform::ModuleLoadCount(kSetup);
        });
    ASSERT_TRUE(result.converted) << result.error;
    EXPECT_EQ(searchesByConvert, 1u) << "Hastrel.dll is searched for, the setup library is not; round " << round;
    EXPECT_EQ(setupReferences, 2u) << "the stand-in's and the conversion's; round " << round;
    EXPECT_EQ(platform::ModuleOpenCount(kSetup), opens + 1) << "one load per Convert; round " << round;
    EXPECT_EQ(platform::ModuleLoadCount(kSetup), 1u) << "Free let go of the conversion's reference; round " << round;
  }
}

TEST_F(HeldConversions, BlocksOfTheSharedModelsAreUnchanged) {
  const struct {
    const char* converter;
    const char* model;
    uint32_t size;
    uint64_t digest;
  } cases[] = {
      // Made by the converters before the conversion work was trimmed.
      {"Hastrel.dll", "mdl/alpha_test.mdl", 7446, 0xa75d111f5604b3acu},
      {"Hastrel.dll", "mdl/blend_additive.mdl", 3429, 0x751b8eadc9ef2434u},
      {"Hastrel.dll", "mdl/chrome_sphere.mdl", 229675, 0x001d6001df46d9edu},
      {"Hastrel.dll", "mdl/duplicate_bodyparts.mdl", 2455, 0xa0285be05d939fccu},
      {"Hastrel.dll", "mdl/duplicate_sequences.mdl", 2455, 0xa0285be05d939fccu},
      {"Hastrel.dll", "mdl/duplicate_submodels.mdl", 2455, 0xb4865d677cf09674u},
      {"Hastrel.dll", "mdl/man.mdl", 56550, 0xc9061a181cf98d47u},
      {"Hastrel.dll", "mdl/multiple_roots.mdl", 179675, 0xd49925348cb3e015u},
      {"Hastrel.dll", "mdl/sequence_transitions.mdl", 2455, 0xa0285be05d939fccu},
      {"Hastrel.dll", "mdl/unnamed_bodyparts.mdl", 2455, 0xa0285be05d939fccu},
      {"Hastrel.dll", "mdl/unnamed_bones.mdl", 99244, 0xc0439590ca5fbfd1u},
      {"Hastrel.dll", "mdl/unnamed_sequences.mdl", 2455, 0xa0285be05d939fccu},
      {"Mirrowen.dll", "md3/major.md3", 7105342, 0x759712121c1ee082u},
      {"Mirrowen.dll", "md3/sarge.md3", 6159961, 0x6d7659042e4998f7u},
  };
  for (const auto& c : cases) {
    uint32_t size = 0;
    uint64_t digest = 0;
    bool took = false;
    runtime::ConversionResult result =
        runtime::ConvertWithLibrary(c.converter, c.model, [&](const unsigned char* block, uint32_t bytes) {
          took = block != nullptr;
          size = bytes;
          digest = Digest(block, bytes);
        });
    ASSERT_TRUE(result.converted) << c.model << ": " << result.error;
    EXPECT_TRUE(took) << c.model;
    EXPECT_TRUE(result.block.empty()) << c.model << ": taken, not copied";
    EXPECT_EQ(size, c.size) << c.model;
    EXPECT_EQ(digest, c.digest) << c.model << std::hex << " digest 0x" << digest;
  }
}

}  // namespace
