// The runtime's memblock library: which numbers are in use.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t MemblockExist(int32_t memblock);

int32_t MemblockExist(int32_t memblock) { return runtime::AnswerExists(runtime::ResourceKind::Memblock, memblock); }
