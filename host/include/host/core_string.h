// Runtime strings: made and freed only through the core data block's allocator.
#pragma once

#include <host/core_data.h>

// A runtime string holding a copy of text (strlen + 1 bytes). Null when the
// library holds no core data block yet.
char* MakeCoreString(const char* text);

// Frees an allocation of the runtime through CoreStringAlloc (size 0); null
// is ignored.
void FreeCoreString(char* runtimeString);

// The order of every string-returning command: free oldString first, then make
// the result.
char* ReturnCoreString(char* oldString, const char* text);
