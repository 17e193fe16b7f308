// Calbrin.dll through its exports, as the runtime calls it, with tazox.dll
// beside it as the runtime's X converter.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <convert/kvx_reader.h>
#include <host/converter_interface.h>
#include <platform_testing.h>
#include <runtime/core_block.h>
#include <sys/stat.h>
#include <windows.h>

#include "threeds_conversion.h"
#include "threeds_deep_scenes.h"
#include <threeds_chunk_builder.h>
#include "orvek_host_run.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Counts every place part occurs in text, overlapping ones included, because each search resumes
// one character after the last match: "aa" is found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Counts the entries of /proc/self/fd, one per open descriptor of this process. If the folder
// cannot be listed, the error is swallowed and the iterator is the end one, so the count is 0 and
// a before-and-after comparison passes trivially.
size_t OpenFileCount() {
  size_t count = 0;
  std::error_code ignored;
  for (auto it = fs::directory_iterator("/proc/self/fd", ignored); it != fs::directory_iterator(); ++it) ++count;
  return count;
}

// The scene has Box, a one-face triangle with the full-red material "Red", the texture wall.bmp,
// mapping coordinates and a two-key position track. It also has Lid, a single vertex, whose
// keyframer node SceneComesBackAsObjectBlock expects back as Box's child.
Bytes SmallScene() {
  return Scene({
      Editor({
          Chunk(0xAFFF)
              .Add(Chunk(0xA000).Text("Red"))
              .Add(Chunk(0xA020).Add(Color24(255, 0, 0)))
              .Add(Chunk(0xA200).Add(Chunk(0xA300).Text("wall.bmp"))),
          Object("Box", {TriMesh({Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                                  Faces({{0, 1, 2}}).Add(FaceMaterial("Red", 1)), Mapping({{0, 0}, {1, 0}, {0, 1}})})}),
          Object("Lid", {TriMesh({Vertices({{0, 0, 1}})})}),
      }),
      Keyframer({ObjectNode({NodeHeader("Box", 0xFFFF), VectorTrack(0xB020, {{0, 1, 2, 3}, {10, 2, 2, 3}})}),
                 ObjectNode({NodeHeader("Lid", 0)})}),
  });
}

// Each test gets its own scratch folder as the runtime's data folder and a freshly loaded
// Calbrin.dll whose core data was passed before any conversion, the order in which the runtime
// calls the three exports.
class CalbrinLibrary : public testing::Test {
 protected:
  void SetUp() override {
    // The converter writes its kvxtemp.x into this folder, which is where TemporaryFileLeft looks
    // for it.
    runtime::SetDataFolderPath(folder_.string().c_str());
    library_ = LoadLibraryA("Calbrin.dll");
    ASSERT_NE(library_, nullptr);
    pass_ = reinterpret_cast<PassCoreDataFn>(GetProcAddress(library_, kPassCoreDataExport));
    convert_ = reinterpret_cast<ConvertFn>(GetProcAddress(library_, kConvertExport));
    free_ = reinterpret_cast<FreeFn>(GetProcAddress(library_, kFreeExport));
    ASSERT_TRUE(pass_ && convert_ && free_);
    pass_(runtime::CoreBlock());
  }
  void TearDown() override {
    // Guarded because a failed ASSERT in SetUp returns before library_ is set.
    if (library_ != nullptr) FreeLibrary(library_);
  }

  // Writes the bytes as a binary file in the scratch folder and returns its path; nothing checks
  // that the write succeeded.
  std::string WriteFile(const std::string& name, const Bytes& bytes) {
    fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  // Convert3dsFile deletes the temporary text once it has tried to write it, whether or not the
  // conversion succeeds, so every test checks that none is left after each call.
  bool TemporaryFileLeft() const { return fs::exists(folder_ / "kvxtemp.x"); }

  // Converts and keeps a copy of the block; the library's block goes back to Free.
  bool ConvertToCopy(const std::string& path, std::vector<unsigned char>* copy) {
    unsigned char* block = nullptr;
    uint32_t size = 0;
    if (!convert_(path.c_str(), &block, &size)) return false;
    // The copy is taken before free_, because the block stays the library's and is not valid after
    // it.
    copy->assign(block, block + size);
    free_(block);
    return true;
  }

  // scratch_ is declared before folder_ and members are initialized in that order, so folder_
  // binds to the folder of an already-built scratch_.
  ScratchFolder scratch_{"calbrin"};
  const fs::path& folder_ = scratch_.Folder();
  HMODULE library_ = nullptr;
  PassCoreDataFn pass_ = nullptr;
  ConvertFn convert_ = nullptr;
  FreeFn free_ = nullptr;
};

TEST_F(CalbrinLibrary, SceneComesBackAsObjectBlock) {
  std::string path = WriteFile("scene.3ds", SmallScene());
  std::vector<unsigned char> block;
  ASSERT_TRUE(ConvertToCopy(path, &block));
  EXPECT_FALSE(TemporaryFileLeft());
  KvxObject* object = nullptr;
  ASSERT_TRUE(ParseKvxBlock(block.data(), block.size(), &object));
  ASSERT_NE(object->rootFrame, nullptr);
  KvxFrame* box = object->rootFrame;
  EXPECT_STREQ(box->name, "Box");
  ASSERT_NE(box->child, nullptr);
  EXPECT_STREQ(box->child->name, "Lid");
  ASSERT_NE(box->mesh, nullptr);
  EXPECT_EQ(box->mesh->vertexCount, 3);
  EXPECT_EQ(box->mesh->indexCount, 3u);
  // Color24(255, 0, 0) arrives as a diffuse red of 1, so each 0..255 component is scaled to 0..1.
  EXPECT_FLOAT_EQ(box->mesh->material.Diffuse.r, 1);
  ASSERT_EQ(box->mesh->textureCount, 1u);
  EXPECT_STREQ(box->mesh->textures[0].name, "wall.bmp");
  ASSERT_NE(object->animationSet, nullptr);
  ASSERT_NE(object->animationSet->firstAnimation, nullptr);
  EXPECT_STREQ(object->animationSet->firstAnimation->name, "Box");
  // Two keys, one for each entry of the scene's VectorTrack.
  EXPECT_EQ(object->animationSet->firstAnimation->positionKeyCount, 2u);
  // The parsed object belongs to the test, not to the library.
  delete object;
}

// A keyframer chain deeper than the X converter nests Frames: the scene
// still comes back, every object in it.
TEST_F(CalbrinLibrary, ChainDeeperThanTheXConverterNestsComesBackWhole) {
  constexpr int kChain = 1100;
  std::vector<unsigned char> block;
  ASSERT_TRUE(ConvertToCopy(WriteFile("chain.3ds", ChainScene(kChain)), &block));
  KvxObject* object = nullptr;
  ASSERT_TRUE(ParseKvxBlock(block.data(), block.size(), &object));
  size_t frames = 0;
  // Walks child and sibling links with an explicit stack, so a chain of 1100 frames does not
  // recurse 1100 calls deep. Leaves push null links, which the loop skips.
  std::vector<const KvxFrame*> open = {object->rootFrame};
  while (!open.empty()) {
    const KvxFrame* frame = open.back();
    open.pop_back();
    if (frame == nullptr) continue;
    ++frames;
    open.push_back(frame->child);
    open.push_back(frame->sibling);
  }
  // The last object's two face material groups are Frames of their own.
  EXPECT_EQ(frames, static_cast<size_t>(kChain + 2));
  delete object;
}

TEST_F(CalbrinLibrary, FilesThatAreNotScenesAreRefusedAndLeaveNothing) {
  // A pipe would keep a read waiting for its writer, a folder has no bytes.
  const fs::path pipe = folder_ / "pipe.3ds";
  // A named pipe made with mkfifo; its read would wait for a writer that never comes.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directories(folder_ / "folder.3ds");
  std::vector<std::string> paths = {WriteFile("empty.3ds", {}), WriteFile("chunk.3ds", Chunk(0x3D3D).Encode()),
                                    (folder_ / "missing.3ds").string(), pipe.string(),
                                    (folder_ / "folder.3ds").string()};
  // Real files that must be refused are used when the shared test data is present; otherwise only
  // the fixtures above are used.
  fs::path negative = fs::path(ORVEK_TESTDATA_DIR) / "negative";
  if (fs::is_directory(negative)) {
    for (const auto& entry : fs::directory_iterator(negative)) paths.push_back(entry.path().string());
  } else {
    std::printf("no shared negative files at %s; fixtures only\n", negative.string().c_str());
  }
  // Counted before any call, so every refused file must close what it opened.
  size_t openBefore = OpenFileCount();
  for (const std::string& path : paths) {
    // Sentinel outputs: a refused conversion must leave both the pointer and the size exactly as
    // it found them.
    unsigned char* block = reinterpret_cast<unsigned char*>(0x1234);
    uint32_t size = 77;
    EXPECT_FALSE(convert_(path.c_str(), &block, &size)) << path;
    EXPECT_EQ(block, reinterpret_cast<unsigned char*>(0x1234)) << path;
    EXPECT_EQ(size, 77u) << path;
    EXPECT_FALSE(TemporaryFileLeft()) << path;
  }
  EXPECT_EQ(OpenFileCount(), openBefore);
}

// An earlier conversion's text left in the data folder that cannot be
// deleted and written over fails the conversion: it never comes back as
// this scene's block. Once it can be, the scene converts as it did.
TEST_F(CalbrinLibrary, AnEarlierTextThatCannotBeReplacedFailsTheConversion) {
  const std::string scene = WriteFile("scene.3ds", SmallScene());
  std::vector<unsigned char> expected;
  ASSERT_TRUE(ConvertToCopy(scene, &expected));
  // The text of a different scene, so reading it back instead of writing this scene's text would
  // give a block unlike expected.
  const ConversionRun earlier = ConvertBytes(Scene({Editor({Object("Other", {TriMesh({Vertices({{5, 5, 5}})})})})}));
  ASSERT_EQ(earlier.result, 0);
  const fs::path temporary = folder_ / "kvxtemp.x";
  struct Case {
    const char* what;
    DWORD share;  // of the other program's handle; kReadOnly for none
  };
  // All bits set marks the read-only case, which has no handle; none of the share masks used here
  // has this value.
  constexpr DWORD kReadOnly = ~DWORD{0};
  const Case cases[] = {
      {"read-only", kReadOnly},
      {"held, sharing reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE},
      {"held, sharing reading", FILE_SHARE_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rewritten on each round because the previous round's successful conversion deleted the file.
    std::ofstream(temporary, std::ios::binary) << earlier.text;
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.share == kReadOnly) {
      fs::permissions(temporary, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    } else {
      held = CreateFileA(temporary.string().c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    unsigned char* block = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(convert_(scene.c_str(), &block, &size));
    EXPECT_EQ(block, nullptr);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // Restores write permission so the following conversion can delete the file and write over it.
    fs::permissions(temporary, fs::perms::owner_all);
    std::vector<unsigned char> again;
    ASSERT_TRUE(ConvertToCopy(scene, &again));
    // The same block as before the earlier text existed, so the failed attempt changed nothing.
    EXPECT_EQ(again, expected);
    EXPECT_FALSE(TemporaryFileLeft());
  }
}

TEST_F(CalbrinLibrary, FailedConversionDoesNotChangeTheNextOne) {
  std::string good = WriteFile("scene.3ds", SmallScene());
  // Six bytes that do not make a scene.
  std::string bad = WriteFile("bad.3ds", Bytes{'I', 'D', 'P', 'O', 0, 0});
  std::vector<unsigned char> first, second;
  ASSERT_TRUE(ConvertToCopy(good, &first));
  std::vector<unsigned char> none;
  EXPECT_FALSE(ConvertToCopy(bad, &none));
  ASSERT_TRUE(ConvertToCopy(good, &second));
  // Equal blocks show that the refused file left no state behind that changes the next conversion.
  EXPECT_EQ(first, second);
}

TEST_F(CalbrinLibrary, WithoutTheXConverterNothingIsMadeOrLeft) {
  std::string good = WriteFile("scene.3ds", SmallScene());
  // With the X converter hidden, the .x text cannot become a block.
  platform::SetLibraryHidden("tazox.dll", true);
  std::vector<unsigned char> block;
  EXPECT_FALSE(ConvertToCopy(good, &block));
  platform::SetLibraryHidden("tazox.dll", false);
  EXPECT_FALSE(TemporaryFileLeft());
  // The failed load must not pull in this module either.
  EXPECT_EQ(platform::ModuleLoadCount("OrvekSetupDebug.dll"), 0u);
  // Once tazox.dll is visible again the same scene converts, so the failure left nothing behind.
  EXPECT_TRUE(ConvertToCopy(good, &block));
}

TEST_F(CalbrinLibrary, FreeOfNothingIsHarmless) {
  // Called twice to show that repeated frees of null are harmless and that a conversion still
  // works after them.
  free_(nullptr);
  free_(nullptr);
  std::vector<unsigned char> block;
  EXPECT_TRUE(ConvertToCopy(WriteFile("scene.3ds", SmallScene()), &block));
}

// Each shared scene (images skipped) goes through the host tool into a .kvx file, which is then
// dumped. The dump's counts are compared with the .x text of the same scene.
TEST(CalbrinHost, EveryRealSceneConvertsAndDumps) {
  fs::path scenes = fs::path(ORVEK_TESTDATA_DIR) / "3ds";
  if (!fs::is_directory(scenes)) GTEST_SKIP() << "no shared 3DS scenes at " << scenes;
  const ScratchFolder scratch("calbrin_host");
  const fs::path& folder = scratch.Folder();
  const std::string converter = std::string(ORVEK_BIN_DIR) + "/Calbrin.dll";
  int converted = 0;
  for (const auto& entry : fs::directory_iterator(scenes)) {
    if (entry.path().extension() == ".png") continue;
    SCOPED_TRACE(entry.path().filename().string());
    fs::path out = folder / (entry.path().stem().string() + ".kvx");
    // The paths are quoted so that spaces in scene names survive the host's command line.
    const HostRun run = RunOrvekHost("convert " + converter + " '" + entry.path().string() + "' '" + out.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(folder / "kvxtemp.x"));
    const HostRun dumped = RunOrvekHost("dump '" + out.string() + "'");
    const std::string& dump = dumped.output;
    ASSERT_EQ(dumped.status, 0) << dump;
    // The dump holds what the .x text of the same scene holds.
    ConversionRun text = ConvertFile(entry.path().string());
    ASSERT_EQ(text.result, 0);
    EXPECT_GT(CountOf(dump, "frame \""), 0u) << dump;
    // Each frame line in the dump must match a "Frame " block in the text, so no frame is dropped
    // or added between the text and the block.
    EXPECT_EQ(CountOf(dump, "frame \""), CountOf(text.text, "Frame ")) << dump;
    EXPECT_EQ(CountOf(dump, "mesh fvf"), CountOf(text.text, "\nMesh ")) << dump;
    EXPECT_EQ(CountOf(dump, "multi-material \""), CountOf(text.text, "MeshMaterialList {")) << dump;
    EXPECT_EQ(CountOf(dump, "animation set \"x3ds_animset_0\""), CountOf(text.text, "AnimationSet x3ds_animset_0"))
        << dump;
    EXPECT_EQ(CountOf(dump, "\n  animation \""), CountOf(text.text, "\nAnimation x3ds_anim_")) << dump;
    ++converted;
  }
  // At least 13 scenes must convert, so a thinned-out data folder cannot pass quietly.
  EXPECT_GE(converted, 13);
}

}  // namespace
