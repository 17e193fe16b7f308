// orvek-fuzz-seeds OUT MODEL...: seeds for the fuzzers whose inputs no model
// file gives directly. A .3ds scene becomes its .x text (OUT/x/) and that
// text's object block (OUT/kvx/); an .mdl model becomes its block (OUT/kvx/)
// through the MDL converter linked here. MD3 parts are made from nothing
// (OUT/md3_part/, OUT/md3_part_bounds/).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <convert/kvx_writer.h>

#include "converter_exports.h"
#include "md3_seed_parts.h"
#include "setup_library_hold.h"
#include "threeds_to_x.h"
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
    if (extension == ".3ds") written += SeedsFromScene(model, out);
    else if (extension == ".mdl") written += SeedFromModel(model, out);
  }
  std::printf("%d models gave seeds in %s\n", written, out.c_str());
  if (!WriteMd3SeedParts(out)) {
    std::fprintf(stderr, "cannot write the MD3 parts in %s\n", out.c_str());
    return 1;
  }
  return written > 0 ? 0 : 1;
}
