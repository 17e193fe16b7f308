// Real 3DS scenes made elsewhere, from ../shared/testdata.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "threeds_conversion.h"
#include "threeds_to_x.h"
#include "x_frame_reading.h"

namespace {

namespace fs = std::filesystem;

// Each new search starts one character after the last hit, so overlapping matches all count: "aaa"
// holds "aa" twice. An empty part is found at every position, giving text.size() + 1.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Only the text's outer shape is checked for each scene: the header at the start, at least one
// Frame, and as many opening as closing braces.
TEST(ThreedsTestdata, EveryRealSceneBecomesBalancedText) {
  fs::path folder = fs::path(ORVEK_TESTDATA_DIR) / "3ds";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no real 3DS scenes at " << folder << " (../shared/testdata absent)";
  int scenes = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    // Only .png entries are passed over; every other entry in the folder is converted as a scene.
    if (entry.path().extension() == ".png") continue;
    ConversionRun run = ConvertFile(entry.path().string());
    SCOPED_TRACE(entry.path().filename().string());
    // ASSERT stops the test here, so the checks below never run on a failed conversion's text.
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(run.text.compare(0, std::string(kXHeader).size(), kXHeader), 0);
    EXPECT_TRUE(Contains(run.text, "Frame "));
    // Equal totals do not prove the braces are in the right order, only that the counts match.
    EXPECT_EQ(CountOf(run.text, "{"), CountOf(run.text, "}"));
    ++scenes;
  }
  // Guards against an empty or thinned folder, in which the loop would pass without checking
  // anything.
  EXPECT_GE(scenes, 13);
}

TEST(ThreedsTestdata, LargeSceneKeepsItsObjectsMaterialsAndNodes) {
  fs::path file = fs::path(ORVEK_TESTDATA_DIR) / "3ds" / "gl117_gl-14.3ds";
  if (!fs::exists(file)) GTEST_SKIP() << "no " << file << " (../shared/testdata absent)";
  ConversionRun run = ConvertFile(file.string());
  ASSERT_EQ(run.result, 0);
  // Anchored at a line start and followed by a space, so that other lines containing the word do
  // not count.
  EXPECT_EQ(CountOf(run.text, "\nMaterial "), 15u);
  EXPECT_GE(CountOf(run.text, "\nMesh "), 23u);
  EXPECT_TRUE(Contains(run.text, "AnimationSet x3ds_animset_0 {"));
}

TEST(ThreedsTestdata, RotatingCubeKeepsAllRotationKeys) {
  fs::path file = fs::path(ORVEK_TESTDATA_DIR) / "3ds" / "RotatingCube.3DS";
  if (!fs::exists(file)) GTEST_SKIP() << "no " << file << " (../shared/testdata absent)";
  ConversionRun run = ConvertFile(file.string());
  ASSERT_EQ(run.result, 0);
  // The key block's first two lines must be 0 and 182; on failure the message shows the text from
  // the AnimationSet on.
  EXPECT_TRUE(Contains(run.text, "AnimationKey {\n0;\n182;\n")) << run.text.substr(run.text.find("AnimationSet"));
}

// Every face's stored normals point out of the face as the file's winding
// says, in the scene's space: also in objects whose local axes turn them, and
// in those whose axes mirror them, where the winding in their own space runs
// the other way round.
TEST(ThreedsTestdata, StoredNormalsFitTheirFaces) {
  fs::path folder = fs::path(ORVEK_TESTDATA_DIR) / "3ds";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no real 3DS scenes at " << folder << " (../shared/testdata absent)";
  size_t faces = 0, mirroredFaces = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".png") continue;
    SCOPED_TRACE(entry.path().filename().string());
    // ReadXScene yields no frames when the text does not have the writer's shape, so the next
    // assertion also catches text it cannot read.
    XSceneRead scene = ReadXScene(Body(ConvertFile(entry.path().string())));
    ASSERT_FALSE(scene.frames.empty());
    // Counts corners whose stored normal is more than one degree off the face's own normal; it is
    // reset for each file.
    size_t off = 0;
    for (const XMeshRead& mesh : scene.meshes) {
      // One normal face per face is required before both lists are indexed by the same f.
      ASSERT_EQ(mesh.normalFaces.size(), mesh.faces.size()) << mesh.name;
      for (size_t f = 0; f < mesh.faces.size(); ++f) {
        for (int corner = 0; corner < 3; ++corner) {
          if (NormalAngleDegrees(scene, mesh, f, corner) > 1.0) ++off;
        }
      }
      faces += mesh.faces.size();
      // Faces of objects whose full world transform has a negative determinant, totalled over all
      // files.
      if (Mirrors(scene.WorldOf(mesh.frame))) mirroredFaces += mesh.faces.size();
    }
    EXPECT_EQ(off, 0u);
  }
  EXPECT_GT(faces, 1000u);
  // At least one mirrored object is required, so that the reversed-winding case is really
  // exercised.
  EXPECT_GT(mirroredFaces, 0u) << "the shared scenes hold mirrored objects";
}

struct Nesting {
  const char* frame;
  const char* parent;  // empty for a top-level Frame
};

TEST(ThreedsTestdata, CameraScenesNestAsTheirNodeIdsSay) {
  fs::path folder = fs::path(ORVEK_TESTDATA_DIR) / "3ds";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no real 3DS scenes at " << folder << " (../shared/testdata absent)";
  struct Case {
    const char* file;
    std::vector<Nesting> frames;
  };
  const Case cases[] = {
      {"CameraRollAnimWithChildObject.3ds", {{"Box01", ""}, {"Camera01", ""}, {"Box02", "Camera01"}}},
      {"TargetCameraAnim.3ds", {{"Box01", ""}, {"Camera01", ""}}},
      {"CameraRollAnim.3ds", {{"Box01", ""}, {"Camera01", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    XSceneRead scene = ReadXScene(Body(ConvertFile((folder / c.file).string())));
    // Equal counts mean the scene holds no Frames beyond the listed ones.
    ASSERT_EQ(scene.frames.size(), c.frames.size());
    for (const Nesting& n : c.frames) {
      int frame = scene.FrameNamed(n.frame);
      // FrameNamed returns -1 for a missing name, and stopping here keeps -1 from being used as an
      // index.
      ASSERT_GE(frame, 0) << n.frame;
      int parent = scene.frames[static_cast<size_t>(frame)].parent;
      // A negative parent stands for top level and is compared as the empty name, as the table
      // writes it.
      EXPECT_EQ(parent < 0 ? "" : scene.frames[static_cast<size_t>(parent)].name, n.parent) << n.frame;
    }
  }
}

// Its 18 dummy nodes group the objects: their children go to the dummies'
// parents, which are dummies up to the top.
TEST(ThreedsTestdata, DummyGroupsLeaveTheirObjectsAtTopLevel) {
  fs::path file = fs::path(ORVEK_TESTDATA_DIR) / "3ds" / "gl117_gl-14.3ds";
  if (!fs::exists(file)) GTEST_SKIP() << "no " << file << " (../shared/testdata absent)";
  XSceneRead scene = ReadXScene(Body(ConvertFile(file.string())));
  ASSERT_EQ(scene.frames.size(), 23u);
  // None of the 23 Frames may keep a parent.
  for (const XFrameRead& frame : scene.frames) EXPECT_EQ(frame.parent, -1) << frame.name;
}

// Real scenes cut short and with damaged bytes: a refusal or text, never a
// read outside the file.
TEST(ThreedsTestdata, CutAndDamagedScenesEndCleanly) {
  fs::path folder = fs::path(ORVEK_TESTDATA_DIR) / "3ds";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no real 3DS scenes at " << folder << " (../shared/testdata absent)";
  for (const char* name : {"RotatingCube.3DS", "CameraRollAnimWithChildObject.3ds", "cubes_with_alpha.3DS"}) {
    std::ifstream in(folder / name, std::ios::binary);
    fixture::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // More than 100 bytes makes size / 61 at least 1, so even the first cut keeps a byte.
    ASSERT_GT(bytes.size(), 100u) << name;
    const size_t steps = 60;
    for (size_t i = 1; i <= steps; ++i) {
      // Sixty points, spread evenly and always below the size: for 6100 bytes, at runs 100, 200,
      // ... 6000, so damaged[at] stays inside the file.
      size_t at = bytes.size() * i / (steps + 1);
      fixture::Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
      EXPECT_EQ(ConvertBytes(cut).result, 0) << name << " cut at " << at;
      fixture::Bytes damaged = bytes;
      // Two bytes are spoiled per step: the one at the cut point has its bits flipped, and the one
      // halfway before it is set to 0xFF.
      damaged[at] = static_cast<unsigned char>(damaged[at] ^ 0xA5);
      damaged[at / 2] = 0xFF;
      int32_t result = ConvertBytes(damaged).result;
      // Damage may be refused as not a scene, but no other result is accepted.
      EXPECT_TRUE(result == 0 || result == kThreedsToXNotAScene) << name << " damaged at " << at;
    }
  }
}

TEST(ThreedsTestdata, NegativeFilesAreRefused) {
  fs::path folder = fs::path(ORVEK_TESTDATA_DIR) / "negative";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no negative files at " << folder << " (../shared/testdata absent)";
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    // Every file in the negative folder, whatever its extension, must be refused and leave no
    // target written.
    ConversionRun run = ConvertFile(entry.path().string());
    EXPECT_EQ(run.result, kThreedsToXNotAScene) << entry.path();
    EXPECT_FALSE(run.targetWritten) << entry.path();
  }
}

}  // namespace
