// The runtime's image library: which image numbers are in use, and their sizes.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t GetExistEx(int32_t image);
ORVEK_EXPORT int32_t GetWidth(int32_t image);
ORVEK_EXPORT int32_t GetHeight(int32_t image);

int32_t GetExistEx(int32_t image) { return runtime::AnswerExists(runtime::ResourceKind::Image, image); }
int32_t GetWidth(int32_t image) { return runtime::AnswerSize(runtime::RuntimeFunction::ImageWidth, image); }
int32_t GetHeight(int32_t image) { return runtime::AnswerSize(runtime::RuntimeFunction::ImageHeight, image); }
