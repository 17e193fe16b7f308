// The runtime's light library: which of its light numbers are in use.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t GetExistEx(int32_t light);

int32_t GetExistEx(int32_t light) { return runtime::AnswerExists(runtime::ResourceKind::Light, light); }
