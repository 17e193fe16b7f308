// What the checks of the Windows build read from a DLL: machine, kind,
// export names, string-table entries and imported DLL names. Every offset and
// count of the file is checked against the bytes held; a malformed file is
// refused with a reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct PeString {
  uint32_t id = 0;
  uint32_t language = 0;
  std::u16string text;
};

struct PeFile {
  uint16_t machine = 0;
  bool is_dll = false;
  bool is_pe32 = false;  // the 32-bit optional header
  std::vector<std::string> export_names;
  std::vector<std::string> imported_dlls;
  std::vector<PeString> strings;  // RT_STRING entries that are not empty
  // What a stripped, reproducible DLL has none of: a link time, a symbol
  // table, a debug directory, sections of debug data (.debug_* or their
  // long-name form "/N").
  uint32_t timestamp = 0;
  uint32_t symbol_table = 0;
  uint32_t symbol_count = 0;
  uint32_t debug_directory_size = 0;
  std::vector<std::string> debug_sections;
};

inline constexpr uint16_t kMachineI386 = 0x14c;

bool ReadPeFile(std::span<const unsigned char> bytes, PeFile* out, std::string* error);
