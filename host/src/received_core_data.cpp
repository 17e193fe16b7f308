/*
 * Keeps the last address given to StoreCoreData and hands it back from GetCoreData.
 */
#include <host/received_core_data.h>

namespace {
void* g_coreData = nullptr;
}

void StoreCoreData(void* core) { g_coreData = core; }
void* GetCoreData() { return g_coreData; }
