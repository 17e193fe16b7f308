// The .x text of real scenes read back by the X converter's parser: whole
// it becomes an object; cut anywhere it is refused unless every template
// it holds is complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "threeds_conversion.h"
#include "x_scene.h"
#include "x_scene_object.h"

namespace {

namespace fs = std::filesystem;

TEST(XTextRoundTrip, RealScenesParseWholeAndRefuseCuts) {
  fs::path folder = fs::path(ORVEK_TESTDATA_DIR) / "3ds";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no real 3DS scenes at " << folder << " (../shared/testdata absent)";
  for (const char* name : {"RotatingCube.3DS", "CameraRollAnimWithChildObject.3ds", "gl117_gl-14.3ds"}) {
    ConversionRun run = ConvertFile((folder / name).string());
    ASSERT_EQ(run.result, 0) << name;
    XSceneText whole;
    std::string error;
    ASSERT_TRUE(ParseXScene(run.text.data(), run.text.size(), &whole, &error)) << name << ": " << error;
    std::unique_ptr<KvxObject> object(BuildXSceneObject(whole, &error));
    ASSERT_NE(object, nullptr) << name << ": " << error;
    const size_t steps = 200;
    for (size_t i = 1; i < steps; ++i) {
      size_t at = run.text.size() * i / steps;
      std::string cut = run.text.substr(0, at);
      XSceneText scene;
      std::string cutError;
      if (ParseXScene(cut.data(), cut.size(), &scene, &cutError)) {
        EXPECT_EQ(std::count(cut.begin(), cut.end(), '{'), std::count(cut.begin(), cut.end(), '}')) << name << at;
        std::unique_ptr<KvxObject> partial(BuildXSceneObject(scene, &cutError));
      } else {
        EXPECT_FALSE(cutError.empty()) << name << at;
      }
    }
  }
}

}  // namespace
