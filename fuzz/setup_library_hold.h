// The converter frame loads the setup library for every conversion and frees
// it after; a fuzz program holds one more load for its whole run, so the
// library (and the coverage counters in it) is never unmapped between runs.
#pragma once

// Aborts when the library cannot be loaded: no conversion would have a device.
void HoldSetupLibrary();
// The same for a library a conversion loads and frees whose destructor must
// run before the leak check (the 3DS converter's X converter, tazox.dll): it
// is freed when the program exits.
void HoldLibrary(const char* name);
