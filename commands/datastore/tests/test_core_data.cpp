// The store tests run without Dunmarel's CoreLink: the stand-in's block is
// this program's core data.
#include <host/core_data.h>
#include <runtime/core_block.h>

void* GetCoreData() { return runtime::CoreBlock(); }
