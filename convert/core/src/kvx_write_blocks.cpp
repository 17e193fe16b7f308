// Block helpers shared by the KVX writer's record writers.
#include <convert/kvx_format.h>

#include "kvx_write_support.h"

namespace {
int g_openStreams = 0;  // one conversion at a time, on the runtime's thread
}  // namespace

WriteNesting::WriteNesting() : allowed_(++g_openStreams <= kKvxMaxNesting) {}
WriteNesting::~WriteNesting() { --g_openStreams; }
