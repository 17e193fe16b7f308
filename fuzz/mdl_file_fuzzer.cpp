// The MDL converter over one model file: Convert and Free as the runtime
// calls them, the block handed back parsed again.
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
  std::string path = WriteFuzzInput("model.mdl", data, size);
  unsigned char* block = nullptr;
  uint32_t blockSize = 0;
  if (Convert(path.c_str(), &block, &blockSize)) {
    RequireBlockParses(block, blockSize, "an MDL file");
    Free(block);
  }
  return 0;
}
