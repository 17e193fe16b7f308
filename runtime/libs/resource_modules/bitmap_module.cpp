// The runtime's bitmap library: which numbers are in use.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t BitmapExist(int32_t bitmap);

int32_t BitmapExist(int32_t bitmap) { return runtime::AnswerExists(runtime::ResourceKind::Bitmap, bitmap); }
