// Pages prepared for writing are present afterwards and keep their bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <platform_pages.h>

namespace {

// Eight private anonymous pages that are never touched, so none is present until it is written or
// prepared. They are unmapped on destruction.
struct Mapping {
  // `page` and `pages` are declared before `base` because `base`'s initializer uses both.
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t pages = 8;
  unsigned char* base = static_cast<unsigned char*>(
      mmap(nullptr, page * pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ~Mapping() { munmap(base, page * pages); }

  // `mincore` fills one byte per page, and the low bit of each byte says the page is resident.
  std::vector<bool> Present() const {
    std::vector<unsigned char> flags(pages);
    EXPECT_EQ(mincore(base, page * pages, flags.data()), 0);
    std::vector<bool> present;
    for (unsigned char f : flags) present.push_back((f & 1) != 0);
    return present;
  }
};

TEST(PreparePagesForWriting, MakesTheRangesPagesPresentAndKeepsTheirBytes) {
  Mapping map;
  ASSERT_NE(map.base, MAP_FAILED);
  // Writing the first 100 bytes makes page 0 present before preparation.
  std::memset(map.base, 0x5A, 100);
  // From inside the first page to a few bytes into the sixth.
  platform::PreparePagesForWriting(map.base + 50, map.page * 5 - 40);
  // The range runs from offset 50 to 50 + 5·page − 40 = 5·page + 10, which ends 10 bytes into page
  // 5. Pages 0–5 should be present and pages 6–7 absent.
  const std::vector<bool> present = map.Present();
  // Only preparation could have brought in page 3, so an absent page 3 means the kernel ignored
  // the advice.
  if (!present[3]) GTEST_SKIP() << "the kernel does not populate pages on advice";
  EXPECT_EQ(present, (std::vector<bool>{true, true, true, true, true, true, false, false}));
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(map.base[i], 0x5A) << i;
  // Preparation writes no visible bytes, so everything past the first 100 bytes still reads 0.
  for (size_t i = 100; i < map.page * 6; ++i) ASSERT_EQ(map.base[i], 0) << i;
}

TEST(PreparePagesForWriting, RangesOfNoneOrOnePageAreLeftToTheirFirstWrite) {
  Mapping map;
  ASSERT_NE(map.base, MAP_FAILED);
  // A length of 0 prepares nothing.
  platform::PreparePagesForWriting(map.base + map.page * 2, 0);
  // This range ends exactly at the start of page 5, so it lies within page 4 alone and is left
  // untouched.
  platform::PreparePagesForWriting(map.base + map.page * 4 + 10, map.page - 10);
  EXPECT_EQ(map.Present(), std::vector<bool>(map.pages, false));
  // One byte into the next page makes it two pages.
  platform::PreparePagesForWriting(map.base + map.page * 4 + 10, map.page - 9);
  // `page − 9` ends one byte into page 5, so pages 4 and 5 become present.
  const std::vector<bool> present = map.Present();
  if (!present[4]) GTEST_SKIP() << "the kernel does not populate pages on advice";
  EXPECT_EQ(present, (std::vector<bool>{false, false, false, false, true, true, false, false}));
}

}  // namespace
