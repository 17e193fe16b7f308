// The runtime's animation library: which numbers are in use.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t AnimationExist(int32_t animation);

int32_t AnimationExist(int32_t animation) { return runtime::AnswerExists(runtime::ResourceKind::Animation, animation); }
