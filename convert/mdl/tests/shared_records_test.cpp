// Models whose records share what they point at: many meshes on one strip
// list, many textures on one pixel block. Each use costs as much as a record
// of its own, so a file past its cost bound is refused before a texture file
// is written or a strip is built; one within it converts, and what it writes
// to the data folder stays within the bound. Runs the reader in the test
// program, with the setup library's device and a data folder of its own.
#include <gtest/gtest.h>

#include <scratch_folder.h>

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
  }

  // What the files in the data folder take on disk (whole 4 KiB blocks, at
  // least one a file), and their number.
  uintmax_t WrittenBytes(size_t* files) const {
    uintmax_t bytes = 0;
    *files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "ovkdata")) {
      if (!entry.is_regular_file()) continue;
      const uintmax_t blocks = (entry.file_size() + kDiskBlockBytes - 1) / kDiskBlockBytes;
      bytes += (blocks > 0 ? blocks : 1) * kDiskBlockBytes;
      ++*files;
    }
    return bytes;
  }

  ScratchFolder scratch_{"mdl-shared"};
  const fs::path& folder_ = scratch_.Folder();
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
    int blocks;
    bool converts;
  } cases[] = {
      // 12,000 BMP files of 256 KB each, 3 GB, from a file of 1.2 MB.
      {"12,000 textures on one 512 x 512 block", 12000, 512, 1, false},
      {"60 textures on one 512 x 512 block", 60, 512, 1, true},
      {"2,000 textures on one 16 x 16 block", 2000, 16, 1, true},
      // Within a file bound of 128 times their 5.3 and 7.6 MiB, past the
      // 256 MiB one conversion may write: 272 MB of files, and 100,001 files
      // of 142 bytes that take a 4 KiB disk block each.
      {"1,040 textures of 256 x 256 on 82 pixel blocks", 1040, 256, 82, false},
      {"100,001 textures on one 1 x 1 block", 100001, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = TexturesOnPixelBlocks(c.textures, c.side, c.blocks);
    const std::string path = WriteTempFile("shared_pixels.mdl", bytes);
    ASSERT_EQ(LoadMdl(path.c_str()), c.converts);
    size_t files = 0;
    const uintmax_t written = WrittenBytes(&files);
    if (c.converts) {
      EXPECT_EQ(files, static_cast<size_t>(c.textures)) << "one file per texture record";
    } else {
      EXPECT_EQ(files, 0u) << "refused before the first texture file";
      EXPECT_NE(std::string(cost_refusal_record::Last()).find("texture"), std::string::npos) << cost_refusal_record::Last();
    }
    EXPECT_LE(written, InputCostBound(bytes.size()));
    EXPECT_LE(written, kConversionWriteCeiling);
    FreeMdl();
    cost_refusal_record::Clear();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "ovkdata")) {
      if (entry.is_regular_file()) fs::remove(entry.path());
    }
  }
}

}  // namespace
