// The runtime's loaded-DLL library: which numbers are in use.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t DLLExist(int32_t dll);

int32_t DLLExist(int32_t dll) { return runtime::AnswerExists(runtime::ResourceKind::DLL, dll); }
