// The converter frame through the runtime stand-in: PassCoreData, Convert and
// Free of a converter library, the setup library and the data folder.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <host/converter_interface.h>
#include <platform_testing.h>
#include <runtime/converter_host.h>
#include <runtime/core_block.h>
#include <runtime/setup_device.h>
#include <windows.h>

namespace {

const char kConverter[] = ORVEK_BIN_DIR "/CoreTestConverter.dll";
const char kSetup[] = "OrvekSetupDebug.dll";

bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }

// An environment variable set for one test and restored after it.
class ScopedEnv {
 public:
  // Records whether the variable existed, so that the destructor can remove it again instead of
  // leaving it set to an empty value.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Each test loads the converter library in SetUp and frees it in TearDown. TearDown also turns the
// device and setup-library switches back on, because tests change them.
class ConverterFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibraryA(kConverter);
    ASSERT_NE(library_, nullptr);
    passCoreData_ = reinterpret_cast<PassCoreDataFn>(GetProcAddress(library_, kPassCoreDataExport));
    convert_ = reinterpret_cast<ConvertFn>(GetProcAddress(library_, kConvertExport));
    free_ = reinterpret_cast<FreeFn>(GetProcAddress(library_, kFreeExport));
    // The CoreTest exports are hooks of this test converter, and every one of them must resolve
    // for a test to go on.
    releases_ = reinterpret_cast<int (*)()>(GetProcAddress(library_, "CoreTestReleases"));
    leftOver_ = reinterpret_cast<bool (*)()>(GetProcAddress(library_, "CoreTestLeftOver"));
    dataFolder_ = reinterpret_cast<const char* (*)()>(GetProcAddress(library_, "CoreTestDataFolder"));
    device_ = reinterpret_cast<void* (*)()>(GetProcAddress(library_, "CoreTestDevice"));
    ASSERT_TRUE(passCoreData_ && convert_ && free_ && releases_ && leftOver_ && dataFolder_ && device_);
    passCoreData_(nullptr);  // each test starts as if the runtime passed nothing
  }
  void TearDown() override {
    // TearDown runs even when an ASSERT ended the test early, so the next test starts with the
    // device available and the library visible.
    runtime::SetSetupDeviceAvailable(true);
    platform::SetLibraryHidden(kSetup, false);
    if (library_) FreeLibrary(library_);
  }

  // Converts and, on success, hands the block straight back to Free.
  bool ConvertAndFree(const std::string& model) {
    unsigned char* block = nullptr;
    uint32_t size = 0;
    if (!convert_(model.c_str(), &block, &size)) return false;
    EXPECT_NE(block, nullptr);
    EXPECT_GE(size, 56u);
    free_(block);
    return true;
  }

  HMODULE library_ = nullptr;
  PassCoreDataFn passCoreData_ = nullptr;
  ConvertFn convert_ = nullptr;
  FreeFn free_ = nullptr;
  int (*releases_)() = nullptr;
  bool (*leftOver_)() = nullptr;
  const char* (*dataFolder_)() = nullptr;
  void* (*device_)() = nullptr;
};

// The sentinel pointer and size 12345 show that a refused model leaves both out parameters
// untouched.
TEST_F(ConverterFrame, RejectedFileLeavesOutParametersAndSetupLibraryUnloaded) {
  unsigned char sentinel = 0;
  unsigned char* block = &sentinel;
  uint32_t size = 12345;
  int releases = releases_();
  // ModuleOpenCount counts every open so far, while ModuleLoadCount counts the opens still held
  // now.
  size_t opens = platform::ModuleOpenCount(kSetup);
  EXPECT_FALSE(convert_("models/reject", &block, &size));
  EXPECT_EQ(block, &sentinel);
  EXPECT_EQ(size, 12345u);
  EXPECT_EQ(platform::ModuleOpenCount(kSetup), opens + 1);  // it was loaded for the attempt...
  EXPECT_EQ(platform::ModuleLoadCount(kSetup), 0u);          // ...and unloaded again
  EXPECT_EQ(releases_(), releases + 1);                      // the partial model was released
}

// A writer refusal and a reader exception both end with false, a null block, a size still at 77
// and exactly one release.
TEST_F(ConverterFrame, ModelTheWriterRefusesOrAReaderFaultFailsTheConversionCleanly) {
  for (const char* model : {"models/unwritable", "models/throws"}) {
    unsigned char* block = nullptr;
    uint32_t size = 77;
    int releases = releases_();
    EXPECT_FALSE(convert_(model, &block, &size)) << model << ": no exception reaches the runtime";
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 77u);
    EXPECT_EQ(releases_(), releases + 1) << model;
    EXPECT_EQ(platform::ModuleLoadCount(kSetup), 0u);
  }
}

// After two conversions the open count has grown by 2, and the load count is back to 0 after each
// Free.
TEST_F(ConverterFrame, TwoConversionsLoadAndUnloadTheSetupLibraryTwice) {
  size_t opens = platform::ModuleOpenCount(kSetup);
  for (const char* name : {"first", "second"}) {
    unsigned char* block = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(convert_(name, &block, &size)) << name;
    // The setup library stays loaded from Convert until Free.
    EXPECT_EQ(platform::ModuleLoadCount(kSetup), 1u) << "held while the runtime holds the block";
    EXPECT_NE(device_(), nullptr);
    // The block carries this conversion's frame name right after the frame
    // stream's first header: nothing of the first conversion is left.
    std::string frameName(reinterpret_cast<char*>(block) + 32 + 12, std::strlen(name));
    EXPECT_EQ(frameName, name);
    free_(block);
    EXPECT_EQ(platform::ModuleLoadCount(kSetup), 0u);
  }
  EXPECT_EQ(platform::ModuleOpenCount(kSetup), opens + 2);
  // The leftover hook reports false once both blocks have been freed.
  EXPECT_FALSE(leftOver_());
}

// Each Free of null still counts as one release and loads nothing, and a conversion afterwards
// still works.
TEST_F(ConverterFrame, FreeWithNullWithoutAConversionIsHarmless) {
  int releases = releases_();
  free_(nullptr);
  free_(nullptr);
  EXPECT_EQ(releases_(), releases + 2);
  EXPECT_EQ(platform::ModuleLoadCount(kSetup), 0u);
  EXPECT_TRUE(ConvertAndFree("after"));
}

// Without a device only the model whose reader needs it fails. With the setup library hidden it is
// never opened, yet a plain model still converts.
TEST_F(ConverterFrame, WithoutDeviceOrSetupLibraryTheConversionGoesOn) {
  runtime::SetSetupDeviceAvailable(false);
  EXPECT_FALSE(ConvertAndFree("device")) << "the reader needs the device";
  EXPECT_TRUE(ConvertAndFree("plain"));
  EXPECT_EQ(platform::ModuleLoadCount(kSetup), 0u);

  runtime::SetSetupDeviceAvailable(true);
  EXPECT_TRUE(ConvertAndFree("device"));

  platform::SetLibraryHidden(kSetup, true);
  size_t opens = platform::ModuleOpenCount(kSetup);
  EXPECT_TRUE(ConvertAndFree("plain"));
  EXPECT_EQ(platform::ModuleOpenCount(kSetup), opens);
}

// A data folder passed in the core data is used as given with a backslash appended, and it is not
// created.
TEST_F(ConverterFrame, DataFolderFromCoreDataIsUsedUnchanged) {
  std::string missing = std::string(ORVEK_BIN_DIR) + "/no-such-runtime-folder";
  runtime::SetDataFolderPath(missing.c_str());
  passCoreData_(runtime::CoreBlock());
  EXPECT_TRUE(ConvertAndFree("datafolder"));
  EXPECT_EQ(std::string(dataFolder_()), missing + "\\");
  EXPECT_FALSE(IsFolder(missing)) << "nothing is created for the runtime's folder";
  // Cleared so that later tests see no data folder in the core block.
  runtime::SetDataFolderPath(nullptr);
}

// A path of MAX_PATH - 1 characters is refused, and the data folder reads back as an empty string.
TEST_F(ConverterFrame, DataFolderTooLongForTheBufferFailsTheConversion) {
  std::string longPath(MAX_PATH - 1, 'd');
  runtime::SetDataFolderPath(longPath.c_str());
  passCoreData_(runtime::CoreBlock());
  EXPECT_FALSE(ConvertAndFree("datafolder"));
  EXPECT_EQ(dataFolder_()[0], '\0');
  runtime::SetDataFolderPath(nullptr);
}

// Without core data the folder is TMP's value followed by the separators and the ovkdata folder
// shown below, and it is created on the first conversion.
TEST_F(ConverterFrame, DataFolderWithoutCoreDataLiesBelowTheTemporaryPath) {
  const ScratchFolder scratch("frame-temp");
  const std::string temp = scratch.Folder().string();
  ScopedEnv tmp("TMP", temp);
  EXPECT_TRUE(ConvertAndFree("datafolder"));
  EXPECT_EQ(std::string(dataFolder_()), temp + "/\\ovkdata\\");
  EXPECT_TRUE(IsFolder(temp + "/ovkdata"));
  // An existing folder stays as it is.
  EXPECT_TRUE(ConvertAndFree("datafolder"));
  EXPECT_TRUE(IsFolder(temp + "/ovkdata"));
}

// When TMP names the current directory, the data folder goes under the temp folder of
// ORVEK_WINDOWS_DIR instead, and nothing is created in the working directory.
TEST_F(ConverterFrame, TemporaryPathThatIsTheCurrentDirectoryGivesTheWindowsTempFolder) {
  const ScratchFolder workScratch("frame-cwd"), windowsScratch("frame-windows");
  const std::string work = workScratch.Folder().string(), windows = windowsScratch.Folder().string();
  char saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(work.c_str()));
  {
    // Spelled in other case letters with a trailing separator: still the same folder.
    std::string spelled = work + "/";
    // Only the scratch folder's own name, from its last occurrence to the end, is upper-cased, so
    // the rest of the path keeps its spelling.
    for (size_t i = spelled.rfind("frame-cwd"); i < spelled.size(); ++i) {
      spelled[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(spelled[i])));
    }
    ScopedEnv tmp("TMP", spelled);
    ScopedEnv win("ORVEK_WINDOWS_DIR", windows);
    bool converted = ConvertAndFree("datafolder");
    // The directory is read back before it is restored, so the check sees the state the conversion
    // left, and the later checks run from the saved directory.
    char now[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, now);
    SetCurrentDirectoryA(saved);
    EXPECT_TRUE(converted);
    EXPECT_EQ(std::string(now), work) << "the current directory is unchanged";
    // The expected string keeps the separators exactly as the frame joins them.
    EXPECT_EQ(std::string(dataFolder_()), windows + "\\temp\\\\ovkdata\\");
    EXPECT_TRUE(IsFolder(windows + "/temp/ovkdata"));
    EXPECT_FALSE(IsFolder(work + "/ovkdata"));
  }
  SetCurrentDirectoryA(saved);
}

// The result still holds its block bytes after the setup library is unloaded, and bytes 4 to 11
// carry the MAGICKVX tag.
TEST_F(ConverterFrame, RuntimeStandInRunsTheConverterInterface) {
  runtime::ConversionResult made = runtime::ConvertWithLibrary(kConverter, "models/walker");
  ASSERT_TRUE(made.converted) << made.error;
  ASSERT_GE(made.block.size(), 56u);
  EXPECT_EQ(std::string(made.block.begin() + 4, made.block.begin() + 12), "MAGICKVX");
  EXPECT_EQ(platform::ModuleLoadCount(kSetup), 0u);

  // A refusal reports the library as loaded, gives an error text and returns no bytes.
  runtime::ConversionResult refused = runtime::ConvertWithLibrary(kConverter, "models/reject");
  EXPECT_TRUE(refused.loaded);
  EXPECT_FALSE(refused.converted);
  EXPECT_FALSE(refused.error.empty());
  EXPECT_TRUE(refused.block.empty());

  // A library that cannot be found is reported as neither loaded nor converted.
  runtime::ConversionResult missing = runtime::ConvertWithLibrary("NoSuchConverter.dll", "x");
  EXPECT_FALSE(missing.loaded);
  EXPECT_FALSE(missing.converted);
}

}  // namespace
