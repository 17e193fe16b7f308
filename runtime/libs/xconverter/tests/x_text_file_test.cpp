#include "x_text_file.h"

#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

// Sizes around a page, the largest page there is and the size from which a
// text is mapped, so that some texts end exactly where their view's last
// page does and some exactly at the end of their heap copy.
TEST(XTextFile, FilesReadWholeAtEverySize) {
  const ScratchFolder scratch("tazox_file");
  std::mt19937 random(99);
  for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, kXMappedTextBytes - 1,
                      kXMappedTextBytes, kXMappedTextBytes + 1, size_t{1000003}, 3 * kXMappedTextBytes}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string path = scratch.Path(std::to_string(size));
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    {
      XTextFile file;
      ASSERT_TRUE(ReadXTextFile(path.c_str(), &file));
      ASSERT_EQ(file.Length(), size);
      ASSERT_NE(file.Bytes(), nullptr);
      EXPECT_TRUE(std::string(file.Bytes(), file.Length()) == bytes);
    }
    std::remove(path.c_str());
  }
  XTextFile missing;
  EXPECT_FALSE(ReadXTextFile("/nonexistent/kvxtemp.x", &missing));
  XTextFile folder;
  EXPECT_FALSE(ReadXTextFile(::testing::TempDir().c_str(), &folder));
}

}  // namespace
