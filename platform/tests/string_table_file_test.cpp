// The string table is read from library files of either width (the 32-bit
// build's libraries are ELF32), and a file cut anywhere is refused cleanly.
#include <elf.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <platform_resources.h>

namespace {

// Builds small ELF32 and ELF64 images by hand around one custom string-table section. It checks
// that platform::ReadStringTableFile returns that section's single entry and refuses every
// truncated prefix with a message. TableBytes makes the section body and LibraryImage wraps it in
// a header, a section-name table and three section headers. WriteImage then writes a prefix of the
// image to a path fixed by the process id, so each write replaces the previous file.
const char kNames[] = "\0.shstrtab\0.orvek_strtab\0";
// These are offsets into kNames: index 0 is the leading \0, ".shstrtab" starts at 1 and ends with
// the \0 at 10, so ".orvek_strtab" starts at 11.
constexpr uint32_t kShstrtabName = 1, kStrtabName = 11;

// The table's bytes: magic, count, then id, language, length, text.
std::vector<unsigned char> TableBytes() {
  const uint32_t count = 1, fields[3] = {7, 2057, 5};
  // The table is 29 bytes (8 + 4 + 12 + 5), with words in host byte order at offsets 8 and 12 and
  // the text at 24.
  std::vector<unsigned char> t(8 + sizeof count + sizeof fields + 5);
  std::memcpy(t.data(), "ORVKSTR1", 8);
  std::memcpy(t.data() + 8, &count, sizeof count);
  std::memcpy(t.data() + 12, fields, sizeof fields);
  std::memcpy(t.data() + 24, "Hello", 5);
  return t;
}

// Header, section names, the table, then the section table (null, names, table).
template <class Header, class Section, unsigned char kClass>
std::vector<unsigned char> LibraryImage() {
  const std::vector<unsigned char> table = TableBytes();
  // For ELF32 (52-byte header, 40-byte sections) the 26-byte names sit at 52, the 29-byte table at
  // 78 and the sections at 107, for 227 bytes; for ELF64 (64 and 64) these are 64, 90, 119 and
  // 311.
  const size_t namesAt = sizeof(Header), tableAt = namesAt + sizeof kNames, sectionsAt = tableAt + table.size();
  std::vector<unsigned char> file(sectionsAt + 3 * sizeof(Section));
  Header eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = kClass;
  eh.e_shoff = sectionsAt;
  eh.e_shentsize = sizeof(Section);
  eh.e_shnum = 3;
  eh.e_shstrndx = 1;
  std::memcpy(file.data(), &eh, sizeof eh);
  std::memcpy(file.data() + namesAt, kNames, sizeof kNames);
  std::memcpy(file.data() + tableAt, table.data(), table.size());
  Section sections[3]{};
  sections[1].sh_name = kShstrtabName;
  sections[1].sh_offset = namesAt;
  sections[1].sh_size = sizeof kNames;
  sections[2].sh_name = kStrtabName;
  sections[2].sh_offset = tableAt;
  sections[2].sh_size = table.size();
  std::memcpy(file.data() + sectionsAt, sections, sizeof sections);
  return file;
}

std::string WriteImage(const std::vector<unsigned char>& bytes, size_t length) {
  const std::string path = testing::TempDir() + "orvek-strtab-" + std::to_string(getpid()) + ".dll";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // anything reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(length));
  return path;
}

TEST(StringTableFile, LibrariesOfBothWidthsGiveTheirTableAndCutOnesAreRefused) {
  const struct {
    const char* width;
    std::vector<unsigned char> image;
  } cases[] = {
      {"ELF32", LibraryImage<Elf32_Ehdr, Elf32_Shdr, ELFCLASS32>()},
      {"ELF64", LibraryImage<Elf64_Ehdr, Elf64_Shdr, ELFCLASS64>()},
  };
  for (const auto& c : cases) {
    std::vector<platform::ResourceString> strings;
    std::string error;
    const std::string path = WriteImage(c.image, c.image.size());
    ASSERT_TRUE(platform::ReadStringTableFile(path, &strings, &error)) << c.width << ": " << error;
    ASSERT_EQ(strings.size(), 1u) << c.width;
    EXPECT_EQ(strings[0].id, 7u) << c.width;
    EXPECT_EQ(strings[0].language, 2057u) << c.width;
    EXPECT_EQ(strings[0].text, "Hello") << c.width;
    // The section table lies at the end: every shorter file loses part of it.
    for (size_t length = 0; length < c.image.size(); ++length) {
      // This is the same pid-based path as above, so path now names the cut file.
      WriteImage(c.image, length);
      EXPECT_FALSE(platform::ReadStringTableFile(path, &strings, &error)) << c.width << " cut at " << length;
      EXPECT_FALSE(error.empty()) << c.width << " cut at " << length;
    }
    unlink(path.c_str());
  }
}

TEST(StringTableFile, AnUnknownWidthIsRefused) {
  std::vector<unsigned char> image = LibraryImage<Elf32_Ehdr, Elf32_Shdr, ELFCLASS32>();
  // 3 is neither ELFCLASS32 nor ELFCLASS64.
  image[EI_CLASS] = 3;
  std::vector<platform::ResourceString> strings;
  std::string error;
  const std::string path = WriteImage(image, image.size());
  EXPECT_FALSE(platform::ReadStringTableFile(path, &strings, &error));
  EXPECT_NE(error.find("width"), std::string::npos) << error;
  unlink(path.c_str());
}

}  // namespace
