// The runtime's setup library loaded by a test program itself, for tests
// that run a reader without Convert: BindHostDevice given the handle borrows
// the device through it and keeps no load of its own (the frame's Convert
// and Free load and unload it), so the holder's load is the only one, and
// it goes with the holder.
#pragma once

#include <convert/converter_frame.h>
#include <windows.h>

class HeldSetupLibrary {
 public:
  HeldSetupLibrary() : module_(LoadLibraryA(kSetupLibraryName)) {}
  ~HeldSetupLibrary() {
    if (module_) FreeLibrary(module_);
  }
  HeldSetupLibrary(const HeldSetupLibrary&) = delete;
  HeldSetupLibrary& operator=(const HeldSetupLibrary&) = delete;

  // True when the device was borrowed.
  bool BindDevice() const { return module_ && BindHostDevice(module_); }

 private:
  HMODULE module_;
};
