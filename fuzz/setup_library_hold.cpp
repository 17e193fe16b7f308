#include "setup_library_hold.h"

#include <cstdio>
#include <cstdlib>

#include <convert/converter_frame.h>
#include <windows.h>

void HoldSetupLibrary() {
  static HMODULE held = LoadLibraryA(kSetupLibraryName);
  if (held == nullptr) {
    std::fprintf(stderr, "%s not found beside the fuzz program\n", kSetupLibraryName);
    std::abort();
  }
}
