// The runtime's particles library: which numbers are in use.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t GetExist(int32_t particles);

int32_t GetExist(int32_t particles) { return runtime::AnswerExists(runtime::ResourceKind::Particles, particles); }
