// The runtime's music library: which numbers are in use.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t GetMusicExist(int32_t music);

int32_t GetMusicExist(int32_t music) { return runtime::AnswerExists(runtime::ResourceKind::Music, music); }
