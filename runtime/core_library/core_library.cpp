// The runtime's core library as the plug-ins see it: the core data block
// and the release of array blocks.
#include <cstdint>

#include <host/export.h>
#include <runtime/core_block.h>
#include <runtime/core_library.h>

ORVEK_EXPORT uint32_t GetGlobPtr();
ORVEK_EXPORT uint32_t UnDimDD(uint32_t block);

uint32_t GetGlobPtr() { return runtime::CoreBlockWord(); }

uint32_t UnDimDD(uint32_t block) {
  runtime::ReleaseArrayBlock(block);
  return 0;
}
