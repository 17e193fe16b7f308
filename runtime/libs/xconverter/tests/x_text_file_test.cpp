#include "x_text_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

// Sizes around the smallest buffer and the byte read past the file's size.
TEST(XTextFile, FilesReadWholeAtEverySize) {
  static const std::string run = std::to_string(std::random_device{}());
  std::mt19937 random(99);
  for (size_t size : {0u, 1u, 4095u, 4096u, 4097u, 8192u, 65537u, 1000003u}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string path = ::testing::TempDir() + "tazox_file_" + run + "_" + std::to_string(size);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    XTextFile file;
    ASSERT_TRUE(ReadXTextFile(path.c_str(), &file));
    ASSERT_EQ(file.length, size);
    EXPECT_TRUE(std::string(file.bytes.get(), file.length) == bytes);
    std::remove(path.c_str());
  }
  XTextFile missing;
  EXPECT_FALSE(ReadXTextFile("/nonexistent/kvxtemp.x", &missing));
}

}  // namespace
