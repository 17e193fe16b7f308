// The command table lives in the ELF section ".orvek_strtab" of a library
// file; this reads it back with every offset checked against the file.
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include <platform_resources.h>

namespace {

// Only a section whose name is exactly this string, with no longer name sharing its start, is
// read.
constexpr char kSectionName[] = ".orvek_strtab";
// The first 8 bytes of the section must be these characters, with no terminating NUL.
constexpr char kMagic[] = "ORVKSTR1";

// Compares length with the room left after offset instead of adding offset and length, so the sum
// cannot wrap. For example, size 100, offset 90 and length 20 give 20 <= 10, which is false.
bool Fits(size_t size, uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; }

// Copies sizeof(T) bytes with memcpy, so an offset of any alignment works, and the value comes out
// in the host's byte order.
template <class T>
bool ReadAt(const std::vector<unsigned char>& bytes, uint64_t offset, T* out) {
  if (!Fits(bytes.size(), offset, sizeof(T))) return false;
  std::memcpy(out, bytes.data() + offset, sizeof(T));
  return true;
}

// The section table of a library of either width: the 32-bit build's
// libraries are ELF32 files.
template <class Header, class Section>
bool FindSectionIn(const std::vector<unsigned char>& file, uint64_t* offset, uint64_t* size, std::string* error) {
  Header eh;
  if (!ReadAt(file, 0, &eh)) {
    *error = "not an ELF library";
    return false;
  }
  // Entries are found by stepping sizeof(Section), so a different entry size is refused. A header
  // with no sections also fails here, because every index is then out of range.
  if (eh.e_shentsize != sizeof(Section) || eh.e_shstrndx >= eh.e_shnum) {
    *error = "malformed section table";
    return false;
  }
  const uint64_t table = eh.e_shoff;
  Section names;
  // The section that holds the names must lie inside the file before any name is read from it.
  if (!ReadAt(file, table + uint64_t{eh.e_shstrndx} * sizeof(Section), &names) ||
      !Fits(file.size(), names.sh_offset, names.sh_size)) {
    *error = "malformed section names";
    return false;
  }
  for (uint16_t i = 0; i < eh.e_shnum; ++i) {
    Section sh;
    if (!ReadAt(file, table + uint64_t{i} * sizeof(Section), &sh)) {
      *error = "section table outside the file";
      return false;
    }
    // A name offset past the end of the names section is skipped, not treated as an error.
    if (sh.sh_name >= names.sh_size) continue;
    const char* name = reinterpret_cast<const char*>(file.data() + names.sh_offset + sh.sh_name);
    // Bounds strnlen so that a name with no terminator stops at the end of the names section.
    size_t room = static_cast<size_t>(names.sh_size - sh.sh_name);
    // The first section with a matching name wins, and any later copies are ignored.
    if (strnlen(name, room) == sizeof kSectionName - 1 && std::memcmp(name, kSectionName, sizeof kSectionName - 1) == 0) {
      if (!Fits(file.size(), sh.sh_offset, sh.sh_size)) {
        *error = "string table outside the file";
        return false;
      }
      *offset = sh.sh_offset;
      *size = sh.sh_size;
      return true;
    }
  }
  *offset = *size = 0;
  // A library without the section is a success with offset and size 0, which the caller reads as
  // an empty table.
  return true;
}

bool FindSection(const std::vector<unsigned char>& file, uint64_t* offset, uint64_t* size, std::string* error) {
  // Checking EI_NIDENT bytes first keeps the read of file[EI_CLASS] inside the file.
  if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) {
    *error = "not an ELF library";
    return false;
  }
  switch (file[EI_CLASS]) {
    case ELFCLASS32: return FindSectionIn<Elf32_Ehdr, Elf32_Shdr>(file, offset, size, error);
    case ELFCLASS64: return FindSectionIn<Elf64_Ehdr, Elf64_Shdr>(file, offset, size, error);
    default:
      *error = "not an ELF library of a known width";
      return false;
  }
}

}  // namespace

namespace platform {

// On a failure after some records have been read, out keeps those records, and error holds the
// reason.
bool ReadStringTableFile(const std::string& path, std::vector<ResourceString>* out, std::string* error) {
  out->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint64_t offset = 0, size = 0;
  if (!FindSection(file, &offset, &size, error)) return false;
  // No section yields true with an empty list.
  if (size == 0) return true;
  // FindSectionIn has already checked offset + size against the file, so this copy stays in range.
  std::vector<unsigned char> section(file.begin() + static_cast<ptrdiff_t>(offset),
                                     file.begin() + static_cast<ptrdiff_t>(offset + size));
  uint32_t count = 0;
  // The header is the 8 magic bytes and then a 4-byte record count.
  if (section.size() < 12 || std::memcmp(section.data(), kMagic, 8) != 0 || !ReadAt(section, 8, &count)) {
    *error = "string table without its header";
    return false;
  }
  uint64_t at = 12;
  // The count comes from the file, so each record is checked before it is read: id at +0, language
  // at +4, length at +8, text at +12. A record at 12 with length 5 has its text at 24 to 28, and
  // the next record starts at 29.
  for (uint32_t i = 0; i < count; ++i) {
    ResourceString s;
    uint32_t length = 0;
    if (!ReadAt(section, at, &s.id) || !ReadAt(section, at + 4, &s.language) || !ReadAt(section, at + 8, &length) ||
        !Fits(section.size(), at + 12, length)) {
      *error = "string table cut short";
      return false;
    }
    s.text.assign(reinterpret_cast<const char*>(section.data() + at + 12), length);
    at += 12 + uint64_t{length};
    out->push_back(std::move(s));
  }
  return true;
}

bool ReadModuleStringTable(HMODULE module, std::vector<ResourceString>* out, std::string* error) {
  char path[4096];
  DWORD n = GetModuleFileNameA(module, path, sizeof path);
  // A result that fills the whole buffer is taken as a cut-off path and refused, and a null module
  // is refused too.
  if (!module || n == 0 || n >= sizeof path) {
    *error = "unknown module";
    return false;
  }
  return ReadStringTableFile(path, out, error);
}

}  // namespace platform
