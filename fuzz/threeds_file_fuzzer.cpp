// The 3DS reader over one scene file, then the chain the converter runs: its
// .x text through the X converter stand-in's parser, the object built from
// it, and that object's block read back. Text the 3DS reader wrote that the
// stand-in refuses is a fault of one of the two.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fuzz_input_file.h"
#include "kvx_block_check.h"
#include "threeds_to_x.h"
#include "x_scene.h"
#include "x_scene_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string source = WriteFuzzInput("scene.3ds", data, size);
  std::string target = FuzzInputFolder() + "/scene.x";
  std::remove(target.c_str());
  if (Convert3dsToX(source.c_str(), target.c_str()) != kThreedsToXDone) return 0;
  std::ifstream in(target, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  XSceneText scene;
  std::string error;
  if (!ParseXScene(text.data(), text.size(), &scene, &error)) {
    std::fprintf(stderr, "the X converter refuses the 3DS reader's text: %s\n", error.c_str());
    std::abort();
  }
  std::unique_ptr<KvxObject> object(BuildXSceneObject(scene, &error));
  if (object) RequireObjectRoundTrips(object.get(), "a 3DS scene");
  return 0;
}
