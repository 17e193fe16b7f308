// The MD3 converter over one player model folder whose three part files are
// each their own part of the input (md3_part_input.h); the block handed back
// is parsed again.
#include <cstddef>
#include <cstdint>

#include "converter_exports.h"
#include "fuzz_input_file.h"
#include "kvx_block_check.h"
#include "md3_part_input.h"
#include "setup_library_hold.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HoldSetupLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Md3PartInputs parts = SplitMd3Input(data, size);
  WriteFuzzInput("model/lower.md3", parts.lower.data, parts.lower.size);
  WriteFuzzInput("model/upper.md3", parts.upper.data, parts.upper.size);
  WriteFuzzInput("model/head.md3", parts.head.data, parts.head.size);
  std::string path = FuzzInputFolder() + "/model.md3";
  unsigned char* block = nullptr;
  uint32_t blockSize = 0;
  if (Convert(path.c_str(), &block, &blockSize)) {
    RequireBlockParses(block, blockSize, "an MD3 model");
    Free(block);
  }
  return 0;
}
