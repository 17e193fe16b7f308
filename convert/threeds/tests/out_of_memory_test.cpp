// A 3DS scene converted with each of its allocations failing in turn, the X
// converter's among them: every failure ends as Convert's false, with
// nothing of the conversion held (the reader's state, both texts, the file's
// bytes, the X converter library, open files), and the next
// conversion gives the same block. Its own program: it counts and fails
// every operator new of the process.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <convert/converter_frame.h>
#include <convert/kept_memory.h>
#include <frame_conversion.h>
#include <platform_testing.h>

#include <threeds_chunk_builder.h>

namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Two materials, a texture, face groups, mapping, a hierarchy and tracks of
// each kind: every reading and writing step of the reader allocates in it.
Bytes Scene3ds() {
  return Scene({
      Editor({
          Chunk(0xAFFF)
              .Add(Chunk(0xA000).Text("Red"))
              .Add(Chunk(0xA020).Add(Color24(255, 0, 0)))
              .Add(Chunk(0xA200).Add(Chunk(0xA300).Text("wall.bmp"))),
          Chunk(0xAFFF).Add(Chunk(0xA000).Text("Blue")).Add(Chunk(0xA020).Add(Color24(0, 0, 255))),
          Object("Box", {TriMesh({Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}),
                                  Faces({{0, 1, 2}, {1, 3, 2}})
                                      .Add(FaceMaterial("Red", 1))
                                      .Add(Chunk(0x4130).Text("Blue").Word(1).Word(1)),
                                  Mapping({{0, 0}, {1, 0}, {0, 1}, {1, 1}})})}),
          Object("Lid", {TriMesh({Vertices({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}), Faces({{0, 1, 2}})})}),
      }),
      Keyframer({ObjectNode({NodeHeader("Box", 0xFFFF), VectorTrack(0xB020, {{0, 1, 2, 3}, {10, 2, 2, 3}}),
                             RotationTrack({{0, 0.5f, 0, 0, 1}}), VectorTrack(0xB022, {{0, 2, 2, 2}})}),
                 ObjectNode({NodeHeader("Lid", 0), Pivot(1, 0, 0)})}),
  });
}

TEST(ThreedsOutOfMemory, ASceneFailsCleanlyAtEveryAllocation) {
  const ScratchFolder scratch("calbrin_oom");
  const fs::path& folder = scratch.Folder();
  const std::string scene = (folder / "scene.3ds").string();
  {
    const Bytes bytes = Scene3ds();
    std::ofstream(scene, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
  }
  const failing_allocation::Conversion c = failing_allocation::FrameConversion(scene, [] {
    std::string held = "X converter loads " + std::to_string(platform::ModuleLoadCount("tazox.dll"));
    held += CurrentObject() != nullptr ? ", an object" : ", no object";
    return held;
  });
  const failing_allocation::Table table = failing_allocation::RunWithEachAllocationFailing(c);
  std::cout << "scene: " << failing_allocation::Describe(table) << "\n";
  // The last few allocations a counted conversion makes (reading the block
  // back) are not made again by the conversions between failing runs, which
  // then succeed without reaching the one armed: those runs prove nothing
  // and are not counted as faults; every run that reached it must fail clean.
  EXPECT_GT(table.reached, table.allocations * 9 / 10);
  EXPECT_EQ(table.failed, table.reached);
  EXPECT_EQ(table.sameBlockAfter, table.reached);
  size_t shown = 0;
  for (const std::string& fault : table.faults) {
    if (fault.find("not reached") != std::string::npos) continue;
    if (shown++ < 20) ADD_FAILURE() << fault;
  }
}

}  // namespace
