// The converter frame loads the setup library for every conversion and frees
// it after; a fuzz program holds one more load for its whole run, so the
// library (and the coverage counters in it) is never unmapped between runs.
#pragma once

// Aborts when the library cannot be loaded: no conversion would have a device.
void HoldSetupLibrary();
