// What the checks of the Windows build read from a DLL: machine, kind,
// export names and addresses, string-table entries, imported DLLs and the
// slots of their functions, sections and base relocations. Every offset and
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

struct PeSection {
  std::string name;  // as the section table holds it: 8 bytes at most
  uint32_t rva = 0;
  uint32_t size = 0;  // in memory
  uint32_t file_offset = 0;
  uint32_t file_size = 0;
  uint32_t characteristics = 0;
};

inline constexpr uint32_t kSectionCode = 0x20;
inline constexpr uint32_t kSectionExecutable = 0x20000000;

// One imported function: the slot of the import address table that the
// loader fills with its address, its DLL and its name ("#N" by ordinal).
struct PeImport {
  uint32_t slot = 0;
  std::string dll;
  std::string name;
};

struct PeFile {
  uint16_t machine = 0;
  bool is_dll = false;
  bool is_pe32 = false;  // the 32-bit optional header
  uint32_t image_base = 0;
  uint32_t entry_point = 0;  // address (RVA) the loader calls, 0 for none
  std::vector<std::string> export_names;
  std::vector<uint32_t> export_addresses;  // of each name, RVAs
  std::vector<std::string> imported_dlls;
  std::vector<PeImport> imports;
  std::vector<PeSection> sections;
  // Addresses (RVAs) of the 32-bit words that hold an absolute address.
  std::vector<uint32_t> relocations;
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

// The section that holds the address (RVA) in memory, or null.
const PeSection* SectionAt(const PeFile& pe, uint32_t rva);
// The 32-bit word at an address that the file holds; false past its bytes.
bool ReadWordAt(const PeFile& pe, std::span<const unsigned char> bytes, uint32_t rva, uint32_t* value);
