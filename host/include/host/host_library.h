// A runtime library found by name (the bare name, then behind the product
// prefix, then with "Debug" added) and held until destruction.
#pragma once

#include <windows.h>

class HostLibrary {
 public:
  explicit HostLibrary(const char* name);
  ~HostLibrary();
  HostLibrary(const HostLibrary&) = delete;
  HostLibrary& operator=(const HostLibrary&) = delete;

  HMODULE Handle() const { return handle_; }

 private:
  HMODULE handle_ = nullptr;
};

// Longest name the shared 1024-byte buffer takes with prefix, suffix and terminator.
inline constexpr size_t kHostLibraryMaxName = 1013;
