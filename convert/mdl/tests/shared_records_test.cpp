// Models whose records share what they point at: many meshes on one strip
// list, many textures on one pixel block. Each use costs as much as a record
// of its own, so a file past its cost bound is refused before a texture file
// is written or a strip is built; one within it converts, and what it writes
// to the data folder stays within the bound. Runs the reader in the test
// program, with the setup library's device and a data folder of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <convert/converter_frame.h>
#include <held_setup_library.h>
#include <convert/input_cost_budget.h>
#include <cost_refusal_record.h>

#include "mdl_loader.h"
#include "mdl_writer.h"
#include "shared_record_models.h"

namespace {

namespace fs = std::filesystem;
using namespace mdl_test;

class MdlSharedRecords : public testing::Test {
 protected:
  HeldSetupLibrary setup_;

  void SetUp() override {
    // The data folder goes below TMP: one of this test's own, so that what
    // the conversion writes there can be counted.
    folder_ = fs::temp_directory_path() / ("mdl-shared-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    const char* tmp = std::getenv("TMP");
    if (tmp) savedTmp_ = tmp;
    hadTmp_ = tmp != nullptr;
    ::setenv("TMP", folder_.c_str(), 1);
    ASSERT_TRUE(setup_.BindDevice()) << "the setup library lends the device";
  }
  void TearDown() override {
    FreeMdl();
    if (hadTmp_) {
      ::setenv("TMP", savedTmp_.c_str(), 1);
    } else {
      ::unsetenv("TMP");
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Bytes of all files in the data folder, and their number.
  uintmax_t WrittenBytes(size_t* files) const {
    uintmax_t bytes = 0;
    *files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "ovkdata")) {
      if (!entry.is_regular_file()) continue;
      bytes += entry.file_size();
      ++*files;
    }
    return bytes;
  }

  fs::path folder_;
  std::string savedTmp_;
  bool hadTmp_ = false;
};

TEST_F(MdlSharedRecords, MeshesOnOneStripAreChargedForEveryUse) {
  struct Case {
    const char* what;
    int meshes;
    int stripVertices;
    bool converts;
  } cases[] = {
      // 800 x 21,847 strip vertices from some 175 KB: a block of 630 MB.
      {"800 meshes on one longest strip", 800, kLongestStrip, false},
      {"40 meshes on one strip of 1,000", 40, 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = MeshesOnOneStrip(c.meshes, c.stripVertices);
    const std::string path = WriteTempFile("shared_strip.mdl", bytes);
    ASSERT_EQ(LoadMdl(path.c_str()), c.converts);
    if (c.converts) {
      int strips = 0;
      for (const KvxFrame* frame = CurrentObject()->rootFrame; frame; frame = frame->child) strips += frame->mesh != nullptr;
      EXPECT_EQ(strips, c.meshes) << "every mesh reads the shared strip";
    } else {
      EXPECT_EQ(CurrentObject(), nullptr);
      EXPECT_NE(std::string(cost_refusal_record::Last()).find("strip"), std::string::npos) << cost_refusal_record::Last();
      EXPECT_NE(std::string(cost_refusal_record::Last()).find(std::to_string(InputCostBound(bytes.size()))), std::string::npos)
          << "the message names the bound: " << cost_refusal_record::Last();
    }
    FreeMdl();
    cost_refusal_record::Clear();
  }
}

TEST_F(MdlSharedRecords, TexturesOnOnePixelBlockAreChargedForEveryFileWritten) {
  struct Case {
    const char* what;
    int textures;
    int side;
    bool converts;
  } cases[] = {
      // 12,000 BMP files of 256 KB each, 3 GB, from a file of 1.2 MB.
      {"12,000 textures on one 512 x 512 block", 12000, 512, false},
      {"60 textures on one 512 x 512 block", 60, 512, true},
      {"2,000 textures on one 16 x 16 block", 2000, 16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = TexturesOnOnePixelBlock(c.textures, c.side);
    const std::string path = WriteTempFile("shared_pixels.mdl", bytes);
    ASSERT_EQ(LoadMdl(path.c_str()), c.converts);
    size_t files = 0;
    const uintmax_t written = WrittenBytes(&files);
    if (c.converts) {
      EXPECT_EQ(files, static_cast<size_t>(c.textures)) << "one file per texture record";
    } else {
      EXPECT_EQ(files, 0u) << "refused before the first texture file";
      EXPECT_NE(std::string(cost_refusal_record::Last()).find("textures"), std::string::npos) << cost_refusal_record::Last();
    }
    EXPECT_LE(written, InputCostBound(bytes.size()));
    FreeMdl();
    cost_refusal_record::Clear();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "ovkdata")) {
      if (entry.is_regular_file()) fs::remove(entry.path());
    }
  }
}

}  // namespace
