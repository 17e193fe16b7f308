// The PE reader on a real DLL of the Windows build cut short and with bytes
// changed: every file is read or refused with a reason, never read past its
// end (the sanitizers watch the reads).
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pe_file.h"

namespace {

std::vector<unsigned char> ReadDll(const std::string& name) {
  std::ifstream in(std::string(ORVEK_WINDOWS_BIN_DIR) + "/" + name, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

TEST(PeFileTest, ReadsTheWholeDll) {
  std::vector<unsigned char> dll = ReadDll("Tessary.dll");
  ASSERT_FALSE(dll.empty()) << "Tessary.dll missing from " << ORVEK_WINDOWS_BIN_DIR;
  PeFile pe;
  std::string error;
  ASSERT_TRUE(ReadPeFile(dll, &pe, &error)) << error;
  EXPECT_EQ(pe.machine, kMachineI386);
  EXPECT_TRUE(pe.is_dll);
  EXPECT_EQ(pe.strings.size(), 5u);
  EXPECT_FALSE(pe.export_names.empty());
  EXPECT_FALSE(pe.imported_dlls.empty());
}

TEST(PeFileTest, RefusesOrReadsEveryCutAndChangedFile) {
  const std::vector<unsigned char> dll = ReadDll("Tessary.dll");
  ASSERT_FALSE(dll.empty());
  // Every length through the headers, then every 61st byte.
  for (size_t length = 0; length < dll.size(); length += length < 4096 ? 1 : 61) {
    PeFile pe;
    std::string error;
    if (!ReadPeFile(std::span(dll).first(length), &pe, &error)) {
      EXPECT_FALSE(error.empty()) << "length " << length;
    }
  }
  std::vector<unsigned char> changed = dll;
  for (size_t at = 0; at < 1024 && at < dll.size(); ++at) {
    changed[at] ^= 0xFF;
    PeFile pe;
    std::string error;
    if (!ReadPeFile(changed, &pe, &error)) {
      EXPECT_FALSE(error.empty()) << "byte " << at;
    }
    changed[at] = dll[at];
  }
}

}  // namespace
