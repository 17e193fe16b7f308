// Checks the tables of outcomes under Windows (here wine64), in a folder
// made below the current one, and closes with "N passed, N failed".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <host/core_data.h>

#include "reference_outcomes.h"
#include "save_outcomes.h"

namespace {

// Returned by GetCoreData; main puts AllocateString's address, as a 32-bit word, in its first four
// bytes before any table runs.
unsigned char g_core[1024];

// Size zero frees the slot's block and nulls the slot; any other size puts a new malloc block of
// that size there.
void AllocateString(char** slot, uint32_t size) {
  if (size == 0) {
    std::free(*slot);
    *slot = nullptr;
  } else {
    *slot = static_cast<char*>(std::malloc(size));
  }
}

}  // namespace

void* GetCoreData() { return g_core; }

int main() {
  // The address must survive being cut to 32 bits: at 0x140001000 the word would be 0x40001000 and
  // the program stops.
  uintptr_t allocator = reinterpret_cast<uintptr_t>(&AllocateString);
  uint32_t word = static_cast<uint32_t>(allocator);
  if (word != allocator) {
    std::printf("the allocator lies above 4 GiB: the program must be linked low\n");
    return 1;
  }
  std::memcpy(g_core, &word, sizeof word);

  char current[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  // A result at or above the buffer's size is the size needed, so the path did not fit.
  if (length == 0 || length >= sizeof current) return 1;
  std::string folder = std::string(current) + "\\outcomes";
  if (!CreateDirectoryA(folder.c_str(), nullptr)) {
    std::printf("cannot make %s (error %lu)\n", folder.c_str(), static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  std::printf("ANSI code page %u\n", GetACP());

  int passed = 0, failed = 0;
  for (OutcomeChecks (*table)(const std::string&) :
       {&CheckSaveOutcomes, &CheckCachedStoreOutcomes, &CheckIniStoreOutcomes, &CheckReferenceOutcomes, &CheckXmlWindowsOutcomes}) {
    for (const OutcomeCheck& check : table(folder)) {
      if (check.held) {
        ++passed;
        continue;
      }
      ++failed;
      std::printf("FAILED %s: %s\n", check.name.c_str(), check.detail.c_str());
    }
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  // Exit status 1 when any check failed.
  return failed == 0 ? 0 : 1;
}
