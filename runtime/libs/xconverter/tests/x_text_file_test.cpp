#include "x_text_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

// Sizes around a page and the largest page there is, so that some texts
// end exactly where their view's last page does.
TEST(XTextFile, FilesMapWholeAtEverySize) {
  static const std::string run = std::to_string(std::random_device{}());
  std::mt19937 random(99);
  for (size_t size : {0u, 1u, 4095u, 4096u, 4097u, 8192u, 65536u, 65537u, 1000003u, 1048576u}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string path = ::testing::TempDir() + "tazox_file_" + run + "_" + std::to_string(size);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    {
      XTextFile file;
      ASSERT_TRUE(MapXTextFile(path.c_str(), &file));
      ASSERT_EQ(file.Length(), size);
      ASSERT_NE(file.Bytes(), nullptr);
      EXPECT_TRUE(std::string(file.Bytes(), file.Length()) == bytes);
    }
    std::remove(path.c_str());
  }
  XTextFile missing;
  EXPECT_FALSE(MapXTextFile("/nonexistent/kvxtemp.x", &missing));
  XTextFile folder;
  EXPECT_FALSE(MapXTextFile(::testing::TempDir().c_str(), &folder));
}

}  // namespace
