// orvek-fuzz-seeds OUT MODEL...: seeds for the fuzzers whose inputs no model
// file gives directly. A .3ds scene becomes its .x text (OUT/x/) and that
// text's object block (OUT/kvx/); an .mdl model becomes its block (OUT/kvx/)
// through the MDL converter linked here; an MD3 model folder becomes one
// input of its three parts (OUT/md3_part/). Made from nothing: MD3 parts
// (OUT/md3_part/, OUT/md3_part_bounds/), models whose records share what they
// point at (OUT/mdl_file/, OUT/mdl_file_bounds/) and scenes whose keyframer
// nests deeper than the .x text may, or holds instance nodes
// (OUT/threeds_file/, OUT/threeds_file_bounds/), and cached store files
// whose keys share one byte hash or whose section name is held once per key
// (OUT/cached_ini/, OUT/cached_ini_bounds/). The *_bounds folders hold the
// large shapes whose cost the readers bound, replayed whole.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <hostile_store_files.h>

#include <convert/kvx_writer.h>

#include "converter_exports.h"
#include "md3_seed_parts.h"
#include "setup_library_hold.h"
#include "shared_record_models.h"
#include "threeds_deep_scenes.h"
#include <threeds_chunk_builder.h>
#include "threeds_hostile_scenes.h"
#include "threeds_to_x.h"
#include "x_text_buffer.h"
#include "x_scene.h"
#include "x_scene_object.h"

namespace {

namespace fs = std::filesystem;

bool WriteBytes(const fs::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

std::string Extension(const fs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// True when a seed was written.
bool SeedsFromScene(const fs::path& scene, const fs::path& out) {
  fs::path x = out / "x" / (scene.stem().string() + ".x");
  if (Convert3dsToX(scene.c_str(), x.c_str()) != kThreedsToXDone) return false;
  std::ifstream in(x, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  XSceneText parsed;
  std::string error;
  if (!ParseXScene(text.data(), text.size(), &parsed, &error)) return true;
  std::unique_ptr<KvxObject> object(BuildXSceneObject(parsed, &error));
  unsigned char* block = nullptr;
  uint32_t size = 0;
  if (object && BuildKvxBlock(object.get(), &block, &size)) {
    WriteBytes(out / "kvx" / (scene.stem().string() + "_3ds.kvx"), block, size);
    FreeKvxBlock(block);
  }
  return true;
}

bool SeedFromModel(const fs::path& model, const fs::path& out) {
  unsigned char* block = nullptr;
  uint32_t size = 0;
  if (!Convert(model.c_str(), &block, &size)) return false;
  bool written = WriteBytes(out / "kvx" / (model.stem().string() + "_mdl.kvx"), block, size);
  Free(block);
  return written;
}

bool WriteShapes(const fs::path& out) {
  using namespace fixture;
  for (const char* folder :
       {"mdl_file", "mdl_file_bounds", "threeds_file", "threeds_file_bounds", "cached_ini", "cached_ini_bounds"}) {
    fs::create_directories(out / folder);
  }
  auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
    return WriteBytes(out / name, bytes.data(), bytes.size());
  };
  bool written = write("mdl_file/meshes_on_one_strip.mdl", mdl_test::MeshesOnOneStrip(20, 60));
  written &= write("mdl_file/textures_on_one_pixel_block.mdl", mdl_test::TexturesOnOnePixelBlock(20, 16));
  written &= write("mdl_file_bounds/meshes_on_one_longest_strip.mdl",
                   mdl_test::MeshesOnOneStrip(800, mdl_test::kLongestStrip));
  written &= write("mdl_file_bounds/textures_on_one_large_block.mdl", mdl_test::TexturesOnOnePixelBlock(12000, 512));
  // Within the file's bound, past what one conversion may write: 272 MB of
  // files, and 100,001 files of one disk block each.
  written &= write("mdl_file_bounds/large_textures_on_82_blocks.mdl", mdl_test::TexturesOnPixelBlocks(1040, 256, 82));
  written &= write("mdl_file_bounds/textures_of_one_texel.mdl", mdl_test::TexturesOnOnePixelBlock(100001, 1));
  written &= write("threeds_file/chain.3ds", ChainScene(12));
  const Chunk triangle = TriMesh({Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), Faces({{0, 1, 2}})});
  written &= write("threeds_file/instance_nodes.3ds",
                   Scene({Editor({Object("a", {triangle}), Object("b", {triangle})}),
                          Keyframer({ObjectNode({NodeHeader("a", 0xFFFF)}),
                                     ObjectNode({NodeHeader("a", 0xFFFF), Chunk(0xB011).Text("copy"), Pivot(5, 5, 5)}),
                                     ObjectNode({NodeHeader("b", 0), Pivot(1, 0, 0)})})}));
  written &= write("threeds_file_bounds/chain_deeper_than_the_text.3ds", ChainScene(1100));
  // Parents that go round a loop, of dummies and of objects, and node chunks
  // with nothing in them: the small forms to mutate, the large ones past
  // what a walk round the loop or a track per node could afford.
  written &= write("threeds_file/parent_loop.3ds", ParentLoopScene(6, 20, true));
  auto node = [](const std::string& name, uint16_t parent, uint16_t id) {
    return ObjectNode({NodeHeader(name, parent), Chunk(0xB030).Word(id)});
  };
  written &= write("threeds_file/objects_each_others_parent.3ds",
                   Scene({Editor({Object("a", {triangle}), Object("b", {triangle})}),
                          Keyframer({node("a", 1, 0), node("b", 0, 1)})}));
  written &= write("threeds_file/empty_nodes.3ds", EmptyNodeFlood(200));
  // Fewer animations than a block nests; the nodes past them carry only an
  // instance name.
  written &= write("threeds_file_bounds/parent_loop_over_many_nodes.3ds", ParentLoopScene(3000, 200000, true, true));
  written &= write("threeds_file_bounds/empty_nodes_past_the_text.3ds",
                   EmptyNodeFlood(static_cast<uint32_t>(kXTextCapacity / 29 + 1)));
  auto writeText = [&](const char* name, const std::string& text) {
    return WriteBytes(out / name, text.data(), text.size());
  };
  written &= writeText("cached_ini/colliding_keys.ini", hostile_store::IniText("s", hostile_store::CollidingKeys("s", 6)));
  // 2^15 keys: seconds in the instrumented program, minutes if they shared a bucket.
  written &= writeText("cached_ini_bounds/colliding_keys.ini", hostile_store::IniText("", hostile_store::CollidingKeys("", 15)));
  std::string sectionOverKeys = "[" + std::string(64 * 1024, 's') + "]\n";
  for (int i = 0; i < 1100; ++i) sectionOverKeys.append("k").append(std::to_string(i)).append("\n");
  written &= writeText("cached_ini_bounds/section_over_keys.ini", sectionOverKeys);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orvek-fuzz-seeds OUT MODEL...\n");
    return 2;
  }
  HoldSetupLibrary();
  fs::path out = argv[1];
  fs::create_directories(out / "x");
  fs::create_directories(out / "kvx");
  int written = 0;
  for (int i = 2; i < argc; ++i) {
    fs::path model = argv[i];
    std::string extension = Extension(model);
    if (extension == ".3ds") {
      written += SeedsFromScene(model, out);
    } else if (extension == ".mdl") {
      written += SeedFromModel(model, out);
    } else if (fs::exists(model / "lower.md3")) {
      fs::create_directories(out / "md3_part");
      written += WriteMd3ModelInput(model, out / "md3_part" / ((model / "").parent_path().filename().string() + "_model.md3"));
    }
  }
  std::printf("%d models gave seeds in %s\n", written, out.c_str());
  if (!WriteShapes(out)) {
    std::fprintf(stderr, "cannot write the made models and scenes in %s\n", out.c_str());
    return 1;
  }
  if (!WriteMd3SeedParts(out)) {
    std::fprintf(stderr, "cannot write the MD3 parts in %s\n", out.c_str());
    return 1;
  }
  return written > 0 ? 0 : 1;
}
