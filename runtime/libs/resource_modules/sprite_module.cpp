// The runtime's sprite library: which numbers are in use.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t GetExist(int32_t sprite);

int32_t GetExist(int32_t sprite) { return runtime::AnswerExists(runtime::ResourceKind::Sprite, sprite); }
