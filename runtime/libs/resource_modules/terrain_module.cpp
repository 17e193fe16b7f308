// The runtime's terrain library: which numbers are in use.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t GetExist(int32_t terrain);

int32_t GetExist(int32_t terrain) { return runtime::AnswerExists(runtime::ResourceKind::Terrain, terrain); }
