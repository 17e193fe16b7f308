// The runtime's sound library: which numbers are in use.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t GetSoundExist(int32_t sound);

int32_t GetSoundExist(int32_t sound) { return runtime::AnswerExists(runtime::ResourceKind::Sound, sound); }
