// The real models of the shared test data through Hastrel.dll.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <runtime/core_block.h>

#include "bmp_file.h"
#include "hastrel_library.h"
#include "mdl_texture_sampling.h"
#include "orvek_host_run.h"

namespace {

using namespace mdl_test;
namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A 4-byte word in host byte order; 0 when the file is too short, which the studio model test
// treats as no body part.
int32_t HeaderWord(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t value = 0;
  if (bytes.size() >= offset + 4) std::memcpy(&value, &bytes[offset], 4);
  return value;
}

// Sorted, so the order of files and traces does not depend on the file system.
std::vector<fs::path> ModelFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// scratch_ is declared before folder_, so it exists when folder_ binds to its folder; each test
// gets a fresh folder and library.
class HastrelTestData : public testing::Test {
 protected:
  void SetUp() override {
    testdata_ = fs::path(ORVEK_TESTDATA_DIR);
    if (!fs::is_directory(testdata_ / "mdl")) GTEST_SKIP() << "no shared test data at " << testdata_;
    runtime::SetDataFolderPath(folder_.string().c_str());
    ASSERT_TRUE(library_.Loaded());
    library_.PassCoreData(runtime::CoreBlock());
  }

  fs::path testdata_;
  ScratchFolder scratch_{"hastrel_testdata"};
  const fs::path& folder_ = scratch_.Folder();
  HastrelLibrary library_;
};

// Studio models with a body part convert; sequence group files ("IDSQ") and
// the textures-only file beside man.mdl have no model and are refused.
TEST_F(HastrelTestData, EveryStudioModelConvertsAndWritesItsTextures) {
  int converted = 0;
  for (const fs::path& path : ModelFiles(testdata_ / "mdl")) {
    SCOPED_TRACE(path.string());
    const std::vector<uint8_t> bytes = ReadAll(path);
    // A studio model here is a file over 212 bytes that starts with "IDST" and has a positive word
    // at 204.
    const bool studioModel = bytes.size() > 212 && std::memcmp(bytes.data(), "IDST", 4) == 0 && HeaderWord(bytes, 204) > 0;
    auto object = library_.ConvertFile(path.string());
    EXPECT_EQ(studioModel, object != nullptr);
    if (!object) continue;
    ++converted;

    ASSERT_NE(nullptr, object->rootFrame);
    const KvxAnimation* animation = object->animationSet->firstAnimation;
    ASSERT_NE(nullptr, animation);
    // Word 140 is the per-frame matrix count, the bone count of every mesh and the "bones" number
    // the dump prints.
    EXPECT_EQ(HeaderWord(bytes, 140), animation->matricesPerFrame);
    uint32_t vertices = 0;
    for (const KvxFrame* frame : FrameChain(*object)) {
      if (!frame->mesh) continue;
      vertices += static_cast<uint32_t>(frame->mesh->vertexCount);
      EXPECT_EQ(static_cast<uint32_t>(HeaderWord(bytes, 140)), frame->mesh->boneCount);
      EXPECT_EQ(1u, frame->mesh->textureCount);
    }
    // There is one vertex bone entry for every vertex of every meshed frame in the chain.
    EXPECT_EQ(vertices, animation->vertexBoneIndexCount);
    EXPECT_GT(vertices, 0u);

    const int32_t textures = HeaderWord(bytes, 180);
    for (int32_t t = 0; t < textures; ++t) {
      // Texture records are 80 bytes each from the offset at 184; the name takes at most the first
      // 64 bytes, and width and height sit at 68 and 72.
      const size_t record = static_cast<size_t>(HeaderWord(bytes, 184)) + 80 * t;
      std::string name(reinterpret_cast<const char*>(&bytes[record]), strnlen(reinterpret_cast<const char*>(&bytes[record]), 64));
      BmpImage image = ReadBmp((folder_ / name).string());
      ASSERT_TRUE(image.read) << name;
      EXPECT_EQ(MdlTextureSide(HeaderWord(bytes, record + 68)), image.width) << name;
      EXPECT_EQ(MdlTextureSide(HeaderWord(bytes, record + 72)), image.height) << name;
    }
  }
  // Asking for at least 12 means a data set that refuses every file fails the test.
  EXPECT_GE(converted, 12);
}

// The command line converts each studio model and dumps what it holds; the
// other files are refused with exit status 1, never a crash.
TEST_F(HastrelTestData, TheCommandLineConvertsAndDumpsEveryStudioModel) {
  for (const fs::path& path : ModelFiles(testdata_ / "mdl")) {
    SCOPED_TRACE(path.string());
    const std::vector<uint8_t> bytes = ReadAll(path);
    const bool studioModel = bytes.size() > 212 && std::memcmp(bytes.data(), "IDST", 4) == 0 && HeaderWord(bytes, 204) > 0;
    const std::string out = (folder_ / (path.filename().string() + ".kvx")).string();
    const HostRun convert =
        RunOrvekHost("convert " + std::string(ORVEK_BIN_DIR) + "/Hastrel.dll '" + path.string() + "' '" + out + "'");
    // Refusal is exit code 1, which the returned status carries as 1 << 8.
    ASSERT_EQ(studioModel ? 0 : 1 << 8, convert.status) << convert.output;
    if (!studioModel) continue;
    const HostRun dumped = RunOrvekHost("dump '" + out + "'");
    const std::string& dump = dumped.output;
    ASSERT_EQ(0, dumped.status) << dump;
    EXPECT_NE(std::string::npos, dump.find("mesh fvf 0x112")) << dump;
    EXPECT_NE(std::string::npos, dump.find("texture \"")) << dump;
    EXPECT_NE(std::string::npos, dump.find("bones " + std::to_string(HeaderWord(bytes, 140)))) << dump;
    EXPECT_NE(std::string::npos, dump.find("bone matrices ")) << dump;
  }
}

// Files of other formats hold no studio body part: they are refused, or (where
// their bytes happen to form offsets inside the file) give an object
// without a mesh. Either way nothing is read outside their bytes.
TEST_F(HastrelTestData, FilesOfOtherFormatsGiveNoMesh) {
  int files = 0;
  for (const fs::path& path : ModelFiles(testdata_ / "negative")) {
    ++files;
    auto object = library_.ConvertFile(path.string());
    if (object) {
      EXPECT_EQ(nullptr, object->rootFrame->mesh) << path;
    }
    // An empty file must always be refused, never turned into a meshless object.
    if (fs::file_size(path) == 0) {
      EXPECT_EQ(nullptr, object) << path;
    }
  }
  // The negative folder must hold at least one file, or the loop would check nothing.
  EXPECT_GT(files, 0);
}

}  // namespace
