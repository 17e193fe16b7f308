#include "setup_library_hold.h"

#include <cstdio>
#include <cstdlib>

#include <convert/converter_frame.h>
#include <windows.h>

namespace {

HMODULE gHeld[2] = {};

// Registered after the sanitizer's leak check, so run before it: the held
// libraries go, and their destructors give back the records they keep for
// the next conversion, which would otherwise count as leaked.
void ReleaseHeldLibraries() {
  for (HMODULE& library : gHeld) {
    if (library != nullptr) FreeLibrary(library);
    library = nullptr;
  }
}

}  // namespace

void HoldLibrary(const char* name) {
  HMODULE library = LoadLibraryA(name);
  if (library == nullptr) {
    std::fprintf(stderr, "%s not found beside the fuzz program\n", name);
    std::abort();
  }
  for (HMODULE& slot : gHeld) {
    if (slot != nullptr) continue;
    if (&slot == &gHeld[0]) std::atexit(ReleaseHeldLibraries);
    slot = library;
    return;
  }
}

void HoldSetupLibrary() {
  static HMODULE held = LoadLibraryA(kSetupLibraryName);
  if (held == nullptr) {
    std::fprintf(stderr, "%s not found beside the fuzz program\n", kSetupLibraryName);
    std::abort();
  }
}
