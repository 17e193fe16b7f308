/*
 * Parses a 32-bit PE image held in memory into a PeFile: headers, sections, exports, imports, base
 * relocations and string resources. ReadPeFile reads the headers and the section table first,
 * filling the Reader's section list, since every later address is a relative virtual address that
 * Reader::Map turns into a file offset through that list. The directory readers then run in a
 * fixed order and append to out, so a failure leaves out partly filled, with the message in error.
 * SectionAt and ReadWordAt look up addresses in the parsed result.
 */
#include "pe_file.h"

#include <algorithm>

namespace {

// Values from the PE format; the high bit of a resource entry's target marks a subdirectory rather
// than a data entry.
constexpr uint16_t kFileDll = 0x2000;
constexpr uint16_t kPe32Magic = 0x10b;
constexpr uint32_t kExportDirectory = 0;
constexpr uint32_t kImportDirectory = 1;
constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kDebugDirectory = 6;
constexpr uint32_t kRelocationDirectory = 5;
constexpr uint16_t kRelocationHighLow = 3;
constexpr uint16_t kRelocationPadding = 0;
constexpr uint32_t kStringResource = 6;
constexpr uint32_t kResourceSubdirectory = 0x80000000u;
// Type, name (bundle) and language: a deeper tree is not a resource section.
constexpr int kResourceLevels = 3;

struct Section {
  uint32_t rva = 0;
  uint32_t size = 0;
  uint32_t file_offset = 0;
  uint32_t file_size = 0;
};

// Bounds-checked little-endian reads; offsets are 64-bit, so an offset plus a 32-bit count cannot
// wrap.
class Reader {
 public:
  explicit Reader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  bool U16(uint64_t at, uint16_t* v) const {
    if (at + 2 > bytes_.size()) return false;
    *v = static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    return true;
  }
  bool U32(uint64_t at, uint32_t* v) const {
    if (at + 4 > bytes_.size()) return false;
    *v = static_cast<uint32_t>(bytes_[at]) | static_cast<uint32_t>(bytes_[at + 1]) << 8 |
         static_cast<uint32_t>(bytes_[at + 2]) << 16 | static_cast<uint32_t>(bytes_[at + 3]) << 24;
    return true;
  }
  // NUL-terminated 8-bit text; fails without a NUL inside the file.
  bool Text(uint64_t at, std::string* s) const {
    s->clear();
    for (uint64_t i = at; i < bytes_.size(); ++i) {
      if (bytes_[i] == 0) return true;
      s->push_back(static_cast<char>(bytes_[i]));
    }
    return false;
  }

  // The file offset of an address range that one section holds in the file.
  bool Map(uint32_t rva, uint32_t size, uint64_t* offset) const {
    for (const Section& s : sections_) {
      if (rva < s.rva) continue;
      uint64_t into = rva - s.rva;
      // The whole range must lie in the raw data: a section at 0x1000 with 0x200 file bytes at
      // offset 0x400 maps rva 0x1010, size 4 to 0x410, but rva 0x11fe, size 4 falls through to
      // later sections.
      if (into + size > s.file_size) continue;
      *offset = s.file_offset + into;
      // The first section holding the range decides, even when its offset runs past the end of
      // bytes.
      return *offset + size <= bytes_.size();
    }
    return false;
  }

  // Filled by ReadPeFile from the section table; while it is empty, Map always fails.
  std::vector<Section> sections_;

 private:
  std::span<const unsigned char> bytes_;
};

bool Fail(std::string* error, const std::string& what) {
  *error = what;
  return false;
}

bool ReadExports(const Reader& r, uint32_t rva, uint32_t size, PeFile* out, std::string* error) {
  // Address zero means the directory is absent, not an error; the other readers do the same.
  if (rva == 0) return true;
  uint64_t dir;
  uint32_t functions = 0, names = 0, function_table = 0, name_table = 0, ordinal_table = 0;
  if (size < 40 || !r.Map(rva, 40, &dir) || !r.U32(dir + 20, &functions) || !r.U32(dir + 24, &names) ||
      !r.U32(dir + 28, &function_table) || !r.U32(dir + 32, &name_table) || !r.U32(dir + 36, &ordinal_table))
    return Fail(error, "export directory outside the file");
  uint64_t table, ordinals, addresses;
  // Counts above 65536 are refused before names * 4 and functions * 4 are formed, which keeps the
  // products within 32 bits and bounds the loop.
  if (names > (1u << 16) || !r.Map(name_table, names * 4, &table)) return Fail(error, "export name table outside the file");
  if (!r.Map(ordinal_table, names * 2, &ordinals) || functions > (1u << 16) ||
      !r.Map(function_table, functions * 4, &addresses))
    return Fail(error, "export address tables outside the file");
  for (uint32_t i = 0; i < names; ++i) {
    uint32_t name_rva, address = 0;
    uint16_t ordinal = 0;
    uint64_t at;
    std::string name;
    if (!r.U32(table + 4 * i, &name_rva) || !r.Map(name_rva, 1, &at) || !r.Text(at, &name))
      return Fail(error, "export name outside the file");
    // The name and ordinal tables run in parallel; the ordinal indexes the address table, so
    // ordinal 3 reads the fourth address at addresses + 12.
    if (!r.U16(ordinals + 2 * i, &ordinal) || ordinal >= functions || !r.U32(addresses + 4ull * ordinal, &address))
      return Fail(error, "export ordinal outside its table");
    // Names and addresses are appended in step, one pair per named export; exports without a name
    // are not listed.
    out->export_names.push_back(name);
    out->export_addresses.push_back(address);
  }
  return true;
}

// The import lookup table of one DLL, read beside its address table.
bool ReadImportedFunctions(const Reader& r, const std::string& dll, uint32_t lookup, uint32_t slots, PeFile* out,
                           std::string* error) {
  // With no lookup table the address table is read instead, as before loading it holds the same
  // entries.
  if (lookup == 0) lookup = slots;
  for (uint32_t k = 0;; ++k) {
    if (k > (1u << 16)) return Fail(error, "import lookup table without its end");
    uint64_t at;
    uint32_t entry = 0;
    if (!r.Map(lookup + 4 * k, 4, &at) || !r.U32(at, &entry)) return Fail(error, "import lookup table outside the file");
    if (entry == 0) return true;
    PeImport import;
    import.slot = slots + 4 * k;
    import.dll = dll;
    // The top bit marks an import by ordinal, kept as its low 16 bits: 0x80000010 becomes "#16".
    if (entry & 0x80000000u) {
      import.name = "#" + std::to_string(entry & 0xffff);
    } else {
      uint64_t name_at;
      // Otherwise the entry points at a 2-byte hint followed by the name.
      if (!r.Map(entry + 2, 1, &name_at) || !r.Text(name_at, &import.name))
        return Fail(error, "imported function name outside the file");
    }
    out->imports.push_back(import);
  }
}

bool ReadImports(const Reader& r, uint32_t rva, PeFile* out, std::string* error) {
  if (rva == 0) return true;
  constexpr uint32_t kDescriptorBytes = 20;
  // Descriptors are 20 bytes: the lookup table at 0, the DLL name at 12, the address table at 16;
  // one with neither lookup nor name ends the list.
  for (uint32_t i = 0;; ++i) {
    if (i > (1u << 12)) return Fail(error, "import directory without its end");
    uint64_t at;
    uint32_t lookup = 0, name_rva = 0, slots = 0;
    if (!r.Map(rva + i * kDescriptorBytes, kDescriptorBytes, &at) || !r.U32(at, &lookup) || !r.U32(at + 12, &name_rva) ||
        !r.U32(at + 16, &slots))
      return Fail(error, "import directory outside the file");
    if (lookup == 0 && name_rva == 0) return true;
    uint64_t name_at;
    std::string name;
    if (!r.Map(name_rva, 1, &name_at) || !r.Text(name_at, &name)) return Fail(error, "import name outside the file");
    out->imported_dlls.push_back(name);
    if (!ReadImportedFunctions(r, name, lookup, slots, out, error)) return false;
  }
}

// Blocks of one 4 KiB page each: the page, the block's size, then 16-bit
// entries of a type and an offset into the page.
bool ReadRelocations(const Reader& r, uint32_t rva, uint32_t size, PeFile* out, std::string* error) {
  if (rva == 0) return true;
  uint64_t base;
  if (!r.Map(rva, size, &base)) return Fail(error, "relocations outside the file");
  // Map has checked the whole directory, so the reads below stay inside it.
  for (uint32_t at = 0; at + 8 <= size;) {
    uint32_t page = 0, bytes = 0;
    r.U32(base + at, &page);
    r.U32(base + at + 4, &bytes);
    // A block shorter than its 8-byte header is refused (a size of 0 would never advance at); so
    // is one longer than the rest of the directory.
    if (bytes < 8 || bytes > size - at) return Fail(error, "relocation block outside its directory");
    for (uint32_t k = 8; k + 2 <= bytes; k += 2) {
      uint16_t entry = 0;
      r.U16(base + at + k, &entry);
      const uint16_t type = entry >> 12;
      if (type == kRelocationPadding) continue;
      if (type != kRelocationHighLow) return Fail(error, "relocation of a kind a 32-bit DLL does not hold");
      // The top 4 bits give the type, the low 12 the offset: page 0x2000 with entry 0x3abc records
      // 0x2abc.
      out->relocations.push_back(page + (entry & 0xfff));
    }
    at += bytes;
  }
  return true;
}

// One directory level: its entries as (id, target), names refused.
bool ReadResourceLevel(const Reader& r, uint64_t base, uint32_t size, uint32_t offset,
                       std::vector<std::pair<uint32_t, uint32_t>>* entries, std::string* error) {
  // A directory is a 16-byte header whose last two 16-bit fields count named and numbered entries,
  // then 8-byte entries with the named ones first: 1 named and 2 numbered need offset + 40 bytes
  // of the section.
  uint16_t named = 0, ids = 0;
  if (offset + 16ull > size || !r.U16(base + offset + 12, &named) || !r.U16(base + offset + 14, &ids))
    return Fail(error, "resource directory outside its section");
  uint64_t count = uint64_t{named} + ids;
  if (offset + 16 + count * 8 > size) return Fail(error, "resource entries outside their section");
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t id = 0, target = 0;
    r.U32(base + offset + 16 + i * 8, &id);
    r.U32(base + offset + 20 + i * 8, &target);
    if (i < named) continue;  // the libraries name their resources by number only
    entries->emplace_back(id, target);
  }
  return true;
}

// A bundle holds strings 16 * (bundle - 1) to 16 * bundle - 1, each a
// 16-bit length and that many UTF-16 units; empty ones are absent strings.
bool ReadStringBundle(const Reader& r, uint32_t bundle, uint32_t language, uint32_t data_rva, uint32_t data_size,
                      PeFile* out, std::string* error) {
  uint64_t at;
  // Bundle 0 is refused, as bundle - 1 would wrap; bundle 2's fourth string gets id 19.
  if (bundle == 0 || !r.Map(data_rva, data_size, &at)) return Fail(error, "string bundle outside the file");
  uint64_t end = at + data_size;
  for (uint32_t i = 0; i < 16; ++i) {
    uint16_t length;
    if (at + 2 > end || !r.U16(at, &length)) return Fail(error, "string bundle cut short");
    at += 2;
    if (at + 2ull * length > end) return Fail(error, "string longer than its bundle");
    PeString s;
    s.id = (bundle - 1) * 16 + i;
    s.language = language;
    for (uint16_t k = 0; k < length; ++k) {
      uint16_t unit = 0;
      if (!r.U16(at + 2ull * k, &unit)) return Fail(error, "string bundle outside the file");
      s.text.push_back(static_cast<char16_t>(unit));
    }
    at += 2ull * length;
    // Zero-length strings are skipped, but their 2-byte length still moves at on.
    if (length) out->strings.push_back(s);
  }
  return true;
}

bool ReadStrings(const Reader& r, uint32_t rva, uint32_t size, PeFile* out, std::string* error) {
  if (rva == 0) return true;
  uint64_t base;
  if (!r.Map(rva, size, &base)) return Fail(error, "resource section outside the file");
  std::vector<std::pair<uint32_t, uint32_t>> types, bundles, languages;
  if (!ReadResourceLevel(r, base, size, 0, &types, error)) return false;
  static_assert(kResourceLevels == 3);
  // Only string resources are followed, type to bundle to language; the first two levels must be
  // subdirectories, the last a data entry.
  for (auto [type, type_dir] : types) {
    if (type != kStringResource) continue;
    if (!(type_dir & kResourceSubdirectory)) return Fail(error, "string type without a directory");
    bundles.clear();
    if (!ReadResourceLevel(r, base, size, type_dir & ~kResourceSubdirectory, &bundles, error)) return false;
    for (auto [bundle, bundle_dir] : bundles) {
      if (!(bundle_dir & kResourceSubdirectory)) return Fail(error, "string bundle without languages");
      languages.clear();
      if (!ReadResourceLevel(r, base, size, bundle_dir & ~kResourceSubdirectory, &languages, error)) return false;
      for (auto [language, entry] : languages) {
        uint32_t data_rva = 0, data_size = 0;
        // Entry offsets are relative to the section start, while the data entry's own address is a
        // relative virtual address mapped again through the sections.
        if ((entry & kResourceSubdirectory) || entry + 16ull > size || !r.U32(base + entry, &data_rva) ||
            !r.U32(base + entry + 4, &data_size))
          return Fail(error, "string data entry outside its section");
        if (!ReadStringBundle(r, bundle, language, data_rva, data_size, out, error)) return false;
      }
    }
  }
  return true;
}

}  // namespace

bool ReadPeFile(std::span<const unsigned char> bytes, PeFile* out, std::string* error) {
  Reader r(bytes);
  uint16_t mz = 0, machine = 0, sections = 0, optional_size = 0, characteristics = 0, magic = 0;
  uint32_t pe_at = 0, signature = 0;
  // The offset of the PE header is the 32-bit word at 60 in the MZ header.
  if (!r.U16(0, &mz) || mz != 0x5a4d || !r.U32(60, &pe_at)) return Fail(error, "not an MZ file");
  if (!r.U32(pe_at, &signature) || signature != 0x4550) return Fail(error, "no PE signature");
  // The file header follows the 4-byte signature and is 20 bytes long, so the optional header
  // starts at coff + 20.
  uint64_t coff = uint64_t{pe_at} + 4;
  if (!r.U16(coff, &machine) || !r.U16(coff + 2, &sections) || !r.U16(coff + 16, &optional_size) ||
      !r.U16(coff + 18, &characteristics) || !r.U32(coff + 4, &out->timestamp) ||
      !r.U32(coff + 8, &out->symbol_table) || !r.U32(coff + 12, &out->symbol_count))
    return Fail(error, "file header cut short");
  uint64_t optional = coff + 20;
  if (!r.U16(optional, &magic)) return Fail(error, "optional header cut short");
  out->machine = machine;
  out->is_dll = (characteristics & kFileDll) != 0;
  out->is_pe32 = magic == kPe32Magic;
  if (!out->is_pe32) return Fail(error, "not a PE32 optional header");
  if (!r.U32(optional + 16, &out->entry_point) || !r.U32(optional + 28, &out->image_base))
    return Fail(error, "optional header cut short");

  uint32_t directory_count = 0;
  constexpr uint64_t kDirectoriesAt = 96;  // in the PE32 optional header
  // The count of data directories sits at 92 and the directories start at 96; an optional header
  // shorter than 96 bytes is refused.
  if (optional_size < kDirectoriesAt || !r.U32(optional + 92, &directory_count))
    return Fail(error, "optional header cut short");
  // A directory beyond the declared count or beyond optional_size reads as absent (rva and size
  // zero) rather than failing: with a count of 2, the relocation directory at index 5 is absent.
  auto directory = [&](uint32_t index, uint32_t* rva, uint32_t* size) {
    *rva = *size = 0;
    if (index >= directory_count || kDirectoriesAt + 8ull * (index + 1) > optional_size) return true;
    return r.U32(optional + kDirectoriesAt + 8ull * index, rva) &&
           r.U32(optional + kDirectoriesAt + 8ull * index + 4, size);
  };

  // The Windows loader takes at most 96 sections; a table that claims more
  // is not a DLL, and every address lookup walks the table.
  constexpr uint16_t kMaxSections = 96;
  if (sections > kMaxSections) return Fail(error, "more sections than a loader takes");
  // The section table starts after the optional header's declared size, not after its usual PE32
  // length.
  uint64_t section_at = optional + optional_size;
  for (uint16_t i = 0; i < sections; ++i) {
    Section s;
    PeSection listed;
    uint64_t at = section_at + 40ull * i;
    if (!r.U32(at + 8, &s.size) || !r.U32(at + 12, &s.rva) || !r.U32(at + 16, &s.file_size) ||
        !r.U32(at + 20, &s.file_offset) || !r.U32(at + 36, &listed.characteristics))
      return Fail(error, "section table cut short");
    std::string name;
    for (uint64_t c = 0; c < 8; ++c) {
      uint16_t pair = 0;
      // The 8-byte name is read two bytes at a time and split, low byte first; it ends at the
      // first NUL or after 8 bytes.
      if (!r.U16(at + (c & ~1ull), &pair)) return Fail(error, "section table cut short");
      char byte = static_cast<char>(c & 1 ? pair >> 8 : pair & 0xff);
      if (byte == 0) break;
      name += byte;
    }
    // Names starting with .debug or / are recorded as debug sections; the section is still listed.
    if (name.rfind(".debug", 0) == 0 || name.rfind("/", 0) == 0) out->debug_sections.push_back(name);
    r.sections_.push_back(s);
    listed.name = name;
    listed.rva = s.rva;
    // The listed size is the larger of the virtual and raw sizes, so SectionAt finds file-backed
    // bytes even when the virtual size is smaller.
    listed.size = std::max(s.size, s.file_size);
    listed.file_offset = s.file_offset;
    listed.file_size = s.file_size;
    out->sections.push_back(listed);
  }

  uint32_t rva, size;
  if (!directory(kDebugDirectory, &rva, &out->debug_directory_size)) return Fail(error, "data directories cut short");
  if (!directory(kExportDirectory, &rva, &size)) return Fail(error, "data directories cut short");
  if (!ReadExports(r, rva, size, out, error)) return false;
  if (!directory(kImportDirectory, &rva, &size)) return Fail(error, "data directories cut short");
  if (!ReadImports(r, rva, out, error)) return false;
  if (!directory(kRelocationDirectory, &rva, &size)) return Fail(error, "data directories cut short");
  if (!ReadRelocations(r, rva, size, out, error)) return false;
  if (!directory(kResourceDirectory, &rva, &size)) return Fail(error, "data directories cut short");
  return ReadStrings(r, rva, size, out, error);
}

const PeSection* SectionAt(const PeFile& pe, uint32_t rva) {
  for (const PeSection& s : pe.sections) {
    if (rva >= s.rva && rva - s.rva < s.size) return &s;
  }
  return nullptr;
}

bool ReadWordAt(const PeFile& pe, std::span<const unsigned char> bytes, uint32_t rva, uint32_t* value) {
  const PeSection* s = SectionAt(pe, rva);
  // All four bytes must lie in the section's raw data: a word in the zero-filled tail past
  // file_size is not read.
  if (!s || rva - s->rva > s->file_size || s->file_size - (rva - s->rva) < 4) return false;
  const uint64_t at = uint64_t{s->file_offset} + (rva - s->rva);
  if (at + 4 > bytes.size()) return false;
  *value = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  return true;
}
