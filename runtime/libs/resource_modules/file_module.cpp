// The runtime's file library: which numbers are in use.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t FileOpen(int32_t file);

int32_t FileOpen(int32_t file) { return runtime::AnswerExists(runtime::ResourceKind::File, file); }
