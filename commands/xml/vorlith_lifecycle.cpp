// Start and stop of the plug-in as the runtime drives them. The work lives in
// vorlith_state.cpp.
#include <host/lifecycle.h>
#include <host/received_core_data.h>

#include "vorlith_state.h"

void ReceiveCoreDataPtr(void* coreData) { StoreCoreData(coreData); }

void Constructor() { StartPlugin(); }

void Destructor() { StopPlugin(); }
