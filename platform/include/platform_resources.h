// The string-table resource of a library, kept in a data section of its file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace platform {

struct ResourceString {
  uint32_t id = 0;
  uint32_t language = 0;
  std::string text;
};

// Reads the string table of a library file. A library without a table gives
// an empty list and true; an unreadable or malformed file gives false and
// *error says why.
bool ReadStringTableFile(const std::string& path, std::vector<ResourceString>* out, std::string* error);

// The same for a loaded module.
bool ReadModuleStringTable(HMODULE module, std::vector<ResourceString>* out, std::string* error);

}  // namespace platform
