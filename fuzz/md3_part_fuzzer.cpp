// The MD3 converter over one part file, taken as the lower, upper and head
// part of a player model folder at once, so that the tags link the parts;
// the block handed back is parsed again.
#include <cstddef>
#include <cstdint>

#include "converter_exports.h"
#include "fuzz_input_file.h"
#include "kvx_block_check.h"
#include "setup_library_hold.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HoldSetupLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* part : {"model/lower.md3", "model/upper.md3", "model/head.md3"}) WriteFuzzInput(part, data, size);
  std::string path = FuzzInputFolder() + "/model.md3";
  unsigned char* block = nullptr;
  uint32_t blockSize = 0;
  if (Convert(path.c_str(), &block, &blockSize)) {
    RequireBlockParses(block, blockSize, "an MD3 part");
    Free(block);
  }
  return 0;
}
