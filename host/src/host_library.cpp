/*
 * Tries LoadLibraryA with the bare name, then with the prefix, then with prefix and suffix,
 * building the longer names in one buffer shared by every instance.
 */
#include <host/host_library.h>

#include <cstring>

namespace {
// One buffer for every HostLibrary of this library, overwritten by each attempt.
char g_hostLibraryName[1024];
constexpr char kPrefix[] = "Orvek";
constexpr char kSuffix[] = "Debug";
}  // namespace

HostLibrary::HostLibrary(const char* name) {
  if (!name) return;
  handle_ = LoadLibraryA(name);
  if (handle_) return;
  size_t length = std::strlen(name);
  // 1013 characters plus the 5 of the prefix, the 5 of the suffix and a terminator fill the 1024
  // bytes; longer names get only the first attempt.
  if (length > kHostLibraryMaxName) return;
  std::memcpy(g_hostLibraryName, kPrefix, sizeof kPrefix - 1);
  std::memcpy(g_hostLibraryName + sizeof kPrefix - 1, name, length + 1);
  handle_ = LoadLibraryA(g_hostLibraryName);
  if (handle_) return;
  // The buffer still holds prefix and name, so this appends the suffix: "ProbeOnly" becomes
  // "OrvekProbeOnlyDebug".
  std::strcat(g_hostLibraryName, kSuffix);
  handle_ = LoadLibraryA(g_hostLibraryName);
}

HostLibrary::~HostLibrary() {
  if (handle_) FreeLibrary(handle_);
}
