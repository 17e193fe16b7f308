// The 3DS converter over one scene file, as the runtime calls it: Convert
// and Free of Calbrin's whole loader, which writes the .x text, has the X
// converter stand-in (tazox.dll) read it back into a block and hands back a
// block of its own, parsed again here. A scene the 3DS reader wrote text for
// that the chain then refuses is a fault of one of the two.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "converter_exports.h"
#include "fuzz_input_file.h"
#include "kvx_block_check.h"
#include "setup_library_hold.h"
#include "threeds_to_x.h"
#include "x_scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HoldSetupLibrary();
  HoldLibrary("tazox.dll");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string source = WriteFuzzInput("scene.3ds", data, size);
  unsigned char* block = nullptr;
  uint32_t blockSize = 0;
  if (Convert(source.c_str(), &block, &blockSize)) {
    RequireBlockParses(block, blockSize, "a 3DS scene");
    Free(block);
    return 0;
  }
  // Refused. The 3DS reader may refuse a scene; if it writes text, the rest
  // of the chain must take it.
  std::string target = FuzzInputFolder() + "/scene.x";
  std::remove(target.c_str());
  if (Convert3dsToX(source.c_str(), target.c_str()) != kThreedsToXDone) return 0;
  std::ifstream in(target, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  XSceneText scene;
  std::string error = "the X converter takes it";
  ParseXScene(text.data(), text.size(), &scene, &error);
  std::fprintf(stderr, "the converter refuses a scene whose text the 3DS reader wrote (%s)\n", error.c_str());
  std::abort();
}
