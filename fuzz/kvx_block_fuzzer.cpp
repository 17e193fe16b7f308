// The KVX block reader over any bytes; an object it accepts is written again
// and the new block must read back.
#include <cstddef>
#include <cstdint>

#include <convert/kvx_reader.h>

#include "kvx_block_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KvxObject* object = nullptr;
  if (ParseKvxBlock(data, size, &object)) {
    RequireObjectRoundTrips(object, "a parsed block");
    delete object;
  }
  return 0;
}
