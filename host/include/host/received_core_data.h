// For plug-ins that receive the core data block through ReceiveCoreDataPtr.
#pragma once

#include <host/core_data.h>

// Replaces any earlier address.
void StoreCoreData(void* core);
