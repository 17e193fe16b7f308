// Real 3DS scenes made elsewhere, from ../shared/testdata.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "threeds_conversion.h"
#include "threeds_to_x.h"

namespace {

namespace fs = std::filesystem;

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(ThreedsTestdata, EveryRealSceneBecomesBalancedText) {
  fs::path folder = fs::path(ORVEK_TESTDATA_DIR) / "3ds";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no real 3DS scenes at " << folder << " (../shared/testdata absent)";
  int scenes = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".png") continue;
    ConversionRun run = ConvertFile(entry.path().string());
    SCOPED_TRACE(entry.path().filename().string());
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(run.text.compare(0, std::string(kXHeader).size(), kXHeader), 0);
    EXPECT_TRUE(Contains(run.text, "Frame "));
    EXPECT_EQ(CountOf(run.text, "{"), CountOf(run.text, "}"));
    ++scenes;
  }
  EXPECT_GE(scenes, 13);
}

TEST(ThreedsTestdata, LargeSceneKeepsItsObjectsMaterialsAndNodes) {
  fs::path file = fs::path(ORVEK_TESTDATA_DIR) / "3ds" / "gl117_gl-14.3ds";
  if (!fs::exists(file)) GTEST_SKIP() << "no " << file << " (../shared/testdata absent)";
  ConversionRun run = ConvertFile(file.string());
  ASSERT_EQ(run.result, 0);
  EXPECT_EQ(CountOf(run.text, "\nMaterial "), 15u);
  EXPECT_GE(CountOf(run.text, "\nMesh "), 23u);
  EXPECT_TRUE(Contains(run.text, "AnimationSet x3ds_animset_0 {"));
}

TEST(ThreedsTestdata, RotatingCubeKeepsAllRotationKeys) {
  fs::path file = fs::path(ORVEK_TESTDATA_DIR) / "3ds" / "RotatingCube.3DS";
  if (!fs::exists(file)) GTEST_SKIP() << "no " << file << " (../shared/testdata absent)";
  ConversionRun run = ConvertFile(file.string());
  ASSERT_EQ(run.result, 0);
  EXPECT_TRUE(Contains(run.text, "AnimationKey {\n0;\n182;\n")) << run.text.substr(run.text.find("AnimationSet"));
}

// Real scenes cut short and with damaged bytes: a refusal or text, never a
// read outside the file.
TEST(ThreedsTestdata, CutAndDamagedScenesEndCleanly) {
  fs::path folder = fs::path(ORVEK_TESTDATA_DIR) / "3ds";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no real 3DS scenes at " << folder << " (../shared/testdata absent)";
  for (const char* name : {"RotatingCube.3DS", "CameraRollAnimWithChildObject.3ds", "cubes_with_alpha.3DS"}) {
    std::ifstream in(folder / name, std::ios::binary);
    fixture::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100u) << name;
    const size_t steps = 60;
    for (size_t i = 1; i <= steps; ++i) {
      size_t at = bytes.size() * i / (steps + 1);
      fixture::Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
      EXPECT_EQ(ConvertBytes(cut).result, 0) << name << " cut at " << at;
      fixture::Bytes damaged = bytes;
      damaged[at] = static_cast<unsigned char>(damaged[at] ^ 0xA5);
      damaged[at / 2] = 0xFF;
      int32_t result = ConvertBytes(damaged).result;
      EXPECT_TRUE(result == 0 || result == kThreedsToXNotAScene) << name << " damaged at " << at;
    }
  }
}

TEST(ThreedsTestdata, NegativeFilesAreRefused) {
  fs::path folder = fs::path(ORVEK_TESTDATA_DIR) / "negative";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no negative files at " << folder << " (../shared/testdata absent)";
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    ConversionRun run = ConvertFile(entry.path().string());
    EXPECT_EQ(run.result, kThreedsToXNotAScene) << entry.path();
    EXPECT_FALSE(run.targetWritten) << entry.path();
  }
}

}  // namespace
