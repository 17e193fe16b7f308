/*
 * Loads a fixed list of five libraries and keeps their handles, one slot per name, so that they
 * stay loaded until released. Slots that are already held are skipped, so a second call to
 * HoldRuntimeLibraries retries only the loads that failed.
 */
#include <runtime/held_libraries.h>

#include <windows.h>

namespace runtime {
namespace {

std::vector<HMODULE>& Held() {
  static auto* held = new std::vector<HMODULE>(HeldLibraryNames().size(), nullptr);
  return *held;
}

}  // namespace

const std::vector<std::string>& HeldLibraryNames() {
  static const std::vector<std::string> names = {"OrvekCore.dll", "OrvekSetupDebug.dll", "OrvekLightDebug.dll",
                                                 "OrvekMatrixDebug.dll", "OrvekCameraDebug.dll"};
  return names;
}

bool HoldRuntimeLibraries(std::string* error) {
  bool all = true;
  std::vector<HMODULE>& held = Held();
  for (size_t i = 0; i < held.size(); ++i) {
    if (held[i]) continue;
    held[i] = LoadLibraryA(HeldLibraryNames()[i].c_str());
    // Every name is still tried after a failure, but only the first failure's message is written.
    if (!held[i] && all) {
      if (error) *error = "cannot load " + HeldLibraryNames()[i];
      all = false;
    }
  }
  return all;
}

void ReleaseRuntimeLibraries() {
  for (HMODULE& module : Held()) {
    if (module) FreeLibrary(module);
    // Each slot is reset to null, so a later HoldRuntimeLibraries loads the libraries again.
    module = nullptr;
  }
}

}  // namespace runtime
