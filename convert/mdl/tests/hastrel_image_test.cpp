// Hastrel.dll of the Windows build takes no more of a game's address space
// than its code and small tables: the sampled bone matrices are made per
// model, not reserved in the image. Reads the PE headers only.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The optional header's SizeOfImage, or 0 when the file is no PE32 image.
uint32_t SizeOfImage(const std::vector<unsigned char>& bytes) {
  auto dword = [&](size_t at, uint32_t* value) {
    if (at > bytes.size() || bytes.size() - at < 4) return false;
    std::memcpy(value, bytes.data() + at, 4);
    return true;
  };
  uint32_t header = 0, signature = 0, size = 0;
  if (!dword(0x3C, &header) || !dword(header, &signature) || signature != 0x00004550) return 0;
  const size_t optional = size_t{header} + 4 + 20;
  if (optional + 2 > bytes.size() || bytes[optional] != 0x0B || bytes[optional + 1] != 0x01) return 0;
  return dword(optional + 56, &size) ? size : 0;
}

TEST(HastrelImage, HoldsNoSampleStore) {
  std::ifstream in(ORVEK_HASTREL_DLL, std::ios::binary);
  ASSERT_TRUE(in) << ORVEK_HASTREL_DLL << " (the Windows build)";
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const uint32_t image = SizeOfImage(bytes);
  ASSERT_GT(image, bytes.size() / 2) << "a PE32 image of the file's sections";
  // The samples of the largest model alone: 2000 samples of 128 matrices.
  constexpr uint32_t kLargestStore = 2000u * 128 * 64;
  EXPECT_LT(image, kLargestStore) << "SizeOfImage " << image;
}

}  // namespace
