// Object files by extension: ".kvx" from disk, anything else through the
// runtime's converter library "tazo" + extension + ".dll".
#include "object_file_loader.h"

#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <convert/kvx_writer.h>
#include <platform_testing.h>

#include "recorded_load_error.h"

namespace {

namespace fs = std::filesystem;

// The smallest X text used here: a header and one frame, Tri, holding a one-vertex mesh, which
// tazox.dll accepts.
const char kXText[] = "xof 0302txt 0032\nHeader {\n1;\n0;\n1;\n}\nFrame Tri {\nMesh Tri {\n1;\n0.0;0.0;0.0;;\n}\n}\n";

class ObjectFileLoader : public testing::Test {
 protected:
  void SetUp() override {
    // Cleared so that each test sees only the load error codes its own calls record.
    ClearRecordedLoadError();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    fs::path path = folder_ / name;
    // Parent folders are created so that names such as "dir.x/scene" can be written.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // Builds a real block whose root frame carries frameName, so finding that name after a load
  // proves this file was parsed.
  std::string KvxBytes(const char* frameName) {
    KvxObject object;
    object.rootFrame = new KvxFrame;
    SetKvxName(object.rootFrame->name, frameName);
    unsigned char* block = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(BuildKvxBlock(&object, &block, &size));
    std::string bytes(reinterpret_cast<const char*>(block), size);
    // The writer's block is freed once its bytes are copied into the string.
    FreeKvxBlock(block);
    return bytes;
  }

  ScratchFolder scratch_{"calbrin_loader"};
  const fs::path& folder_ = scratch_.Folder();
};

TEST_F(ObjectFileLoader, KvxFilesAreReadFromDiskInAnyCase) {
  for (const char* name : {"a.kvx", "b.KVX", "c.Kvx"}) {
    std::string path = Write(name, KvxBytes(name));
    size_t loadsBefore = platform::LoadAttemptCount("tazokvx.dll");
    KvxObject* object = nullptr;
    ASSERT_TRUE(LoadObjectFile(path.c_str(), &object)) << name;
    std::unique_ptr<KvxObject> owned(object);
    ASSERT_NE(object->rootFrame, nullptr);
    EXPECT_STREQ(object->rootFrame->name, name);
    // No converter library was tried: a ".kvx" extension in any case is read straight from disk.
    EXPECT_EQ(platform::LoadAttemptCount("tazokvx.dll"), loadsBefore);
  }
}

TEST_F(ObjectFileLoader, XFilesOfEitherCaseGoThroughTazox) {
  for (const char* name : {"scene.x", "scene.X"}) {
    std::string path = Write(name, kXText);
    size_t loadsBefore = platform::LoadAttemptCount("tazox.dll");
    KvxObject* object = nullptr;
    ASSERT_TRUE(LoadObjectFile(path.c_str(), &object)) << name;
    std::unique_ptr<KvxObject> owned(object);
    // Exactly one load attempt, for the lower-cased library name, whichever case the extension
    // had.
    EXPECT_EQ(platform::LoadAttemptCount("tazox.dll"), loadsBefore + 1);
    ASSERT_NE(object->rootFrame, nullptr);
    EXPECT_STREQ(object->rootFrame->name, "Tri");
    // The chained library was unloaded again.
    EXPECT_EQ(platform::ModuleLoadCount("tazox.dll"), 0u);
  }
}

TEST_F(ObjectFileLoader, FailuresAreTaggedAndLeaveNoObject) {
  struct Case {
    const char* what;
    std::string path;
    int32_t error;
    const char* library;  // the converter library asked, or null
  };
  const Case cases[] = {
      {"missing file", (folder_ / "none.x").string(), kLoadErrorFileMissing, nullptr},
      {"kvx without magic", Write("bad.kvx", "not a block at all, no magic here"), kLoadErrorNoBlock, nullptr},
      {"x text the converter refuses", Write("bad.x", "xof 0302txt 0032\nFrame {\n"), kLoadErrorNoBlock, "tazox.dll"},
      {"no extension", Write("noextension", kXText), kLoadErrorNoBlock, "tazo.dll"},
      {"missing md3 asks its converter", (folder_ / "model.md3").string(), kLoadErrorNoBlock, "tazomd3.dll"},
      {"dot in a folder name only", Write("dir.x/scene", kXText), kLoadErrorNoBlock, "tazo.dll"},
  };
  for (const Case& c : cases) {
    ClearRecordedLoadError();
    size_t loadsBefore = c.library ? platform::LoadAttemptCount(c.library) : 0;
    // A non-null sentinel shows that every failure path sets *object back to null.
    KvxObject* object = reinterpret_cast<KvxObject*>(0x10);
    EXPECT_FALSE(LoadObjectFile(c.path.c_str(), &object)) << c.what;
    EXPECT_EQ(object, nullptr) << c.what;
    EXPECT_EQ(RecordedLoadError(), c.error) << c.what;
    if (c.library) {
      EXPECT_EQ(platform::LoadAttemptCount(c.library), loadsBefore + 1) << c.what;
    }
  }
  // The folder name never became part of a library name.
  EXPECT_EQ(platform::LoadAttemptCount("tazox/scene.dll"), 0u);
  // A chained converter that refused its file was unloaded all the same.
  EXPECT_EQ(platform::ModuleLoadCount("tazox.dll"), 0u);
}

TEST_F(ObjectFileLoader, ReadFileIntoBlockHoldsTheWholeFile) {
  // Eight bytes that start with a zero byte, so the read must go by size and not stop at a null.
  std::string path = Write("data.bin", std::string("\0\1\2three", 8));
  unsigned char* block = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(ReadFileIntoBlock(path.c_str(), &block, &size));
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), std::string("\0\1\2three", 8));
  // The block comes from new[], so the caller releases it with delete[].
  delete[] block;
  EXPECT_FALSE(ReadFileIntoBlock((folder_ / "none").string().c_str(), &block, &size));
  EXPECT_TRUE(FileExists(path.c_str()));
  EXPECT_FALSE(FileExists((folder_ / "none").string().c_str()));
}

}  // namespace
