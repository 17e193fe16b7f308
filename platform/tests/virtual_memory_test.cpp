// Reserved, committed and decommitted pages behave as Windows has them:
// committed pages hold their bytes, decommitted ones lose them and their
// access, and are zero when committed again.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <platform_testing.h>
#include <windows.h>

namespace {

// Exercises the layer's VirtualAlloc, VirtualFree and last-error calls, together with the platform
// counters, on eight-page regions sized by the system page size. Region owns one reservation and
// releases it on scope exit unless a test has already released it and nulled base. Resident asks
// platform::ResidentBytes about each page on its own. The tests cover zero-filled fresh pages,
// rounding of partial-page ranges to whole pages, bytes kept or lost across decommit and recommit,
// faults on pages without commit or access, the error code of each refused request, and the
// counters around a release.
const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// Asked of the layer page by page: the system's count fails under qemu on a
// range that holds pages without access.
std::vector<bool> Resident(const void* base, size_t pages) {
  std::vector<bool> resident;
  for (size_t i = 0; i < pages; ++i)
    resident.push_back(platform::ResidentBytes(static_cast<const unsigned char*>(base) + i * kPage, kPage) == kPage);
  return resident;
}

// A reservation of eight pages, released at the end of the test.
struct Region {
  unsigned char* base;
  explicit Region(DWORD type, DWORD protection = PAGE_READWRITE)
      : base(static_cast<unsigned char*>(VirtualAlloc(nullptr, 8 * kPage, type, protection))) {}
  ~Region() {
    if (base) VirtualFree(base, 0, MEM_RELEASE);
  }
  unsigned char* Page(size_t i) const { return base + i * kPage; }
};

TEST(VirtualAlloc, ReservedAndCommittedPagesAreZeroAndWritable) {
  // MEM_COMMIT alone at a null address is expected to reserve and commit as well.
  for (DWORD type : {MEM_RESERVE | MEM_COMMIT, MEM_COMMIT}) {
    Region region(type);
    ASSERT_NE(region.base, nullptr) << type;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(region.base) % kPage, 0u);
    // A stride of 97 samples bytes at shifting offsets within the pages instead of checking all
    // eight pages byte by byte.
    for (size_t i = 0; i < 8 * kPage; i += 97) ASSERT_EQ(region.base[i], 0) << i;
    std::memset(region.base, 0x33, 8 * kPage);
    EXPECT_EQ(region.base[8 * kPage - 1], 0x33);
  }
}

TEST(VirtualAlloc, CommittingInsideAReservationGivesItsPagesAndKeepsCommittedBytes) {
  Region region(MEM_RESERVE);
  ASSERT_NE(region.base, nullptr);
  // From inside page 2 to inside page 3: both whole pages, from page 2's start.
  EXPECT_EQ(VirtualAlloc(region.Page(2) + 100, kPage, MEM_COMMIT, PAGE_READWRITE), region.Page(2));
  std::memset(region.Page(2), 0x44, 2 * kPage);
  // Committing again over pages 1 to 3 leaves the written bytes.
  EXPECT_EQ(VirtualAlloc(region.Page(1), 3 * kPage, MEM_COMMIT, PAGE_READWRITE), region.Page(1));
  // Page 1 is newly committed, so it reads zero, while pages 2 and 3 keep 0x44.
  EXPECT_EQ(region.Page(1)[0], 0);
  EXPECT_EQ(region.Page(2)[0], 0x44);
  EXPECT_EQ(region.Page(3)[kPage - 1], 0x44);
}

TEST(VirtualFree, DecommittedPagesAreGivenBackAndComeBackAsZero) {
  Region region(MEM_RESERVE | MEM_COMMIT);
  ASSERT_NE(region.base, nullptr);
  std::memset(region.base, 0x55, 8 * kPage);
  EXPECT_EQ(Resident(region.base, 8), std::vector<bool>(8, true));
  // Bytes from inside page 3 to inside page 5: pages 3 to 5.
  ASSERT_TRUE(VirtualFree(region.Page(3) + 10, 2 * kPage, MEM_DECOMMIT));
  // Only the three decommitted pages stop being resident; pages 0 to 2 and 6 to 7 keep theirs.
  EXPECT_EQ(Resident(region.base, 8), (std::vector<bool>{true, true, true, false, false, false, true, true}));
  ASSERT_EQ(VirtualAlloc(region.Page(3), 3 * kPage, MEM_COMMIT, PAGE_READWRITE), region.Page(3));
  for (size_t i = 0; i < 8 * kPage; ++i) {
    // Pages 3 to 5 (offsets 3 * kPage up to 6 * kPage) come back zero, and every other byte keeps
    // 0x55.
    ASSERT_EQ(region.base[i], i >= 3 * kPage && i < 6 * kPage ? 0 : 0x55) << i;
  }
}

TEST(VirtualFree, SizeZeroDecommitsTheWholeReservation) {
  Region region(MEM_RESERVE | MEM_COMMIT);
  ASSERT_NE(region.base, nullptr);
  std::memset(region.base, 0x66, 8 * kPage);
  // Size 0 with MEM_DECOMMIT is accepted at the reservation's base; the same request at Page(1) is
  // expected to be refused in the error test.
  ASSERT_TRUE(VirtualFree(region.base, 0, MEM_DECOMMIT));
  EXPECT_EQ(Resident(region.base, 8), std::vector<bool>(8, false));
  ASSERT_EQ(VirtualAlloc(region.base, 8 * kPage, MEM_COMMIT, PAGE_READWRITE), region.base);
  for (size_t i = 0; i < 8 * kPage; i += 61) ASSERT_EQ(region.base[i], 0) << i;
}

using VirtualMemoryDeathTest = ::testing::Test;

TEST_F(VirtualMemoryDeathTest, PagesWithoutCommitOrAccessCannotBeRead) {
  struct Case {
    const char* what;
    DWORD type;
    DWORD protection;
    bool decommit;
  };
  for (const Case& c : {Case{"reserved only", MEM_RESERVE, PAGE_READWRITE, false},
                        Case{"committed without access", MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS, false},
                        Case{"decommitted", MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE, true}}) {
    Region region(c.type, c.protection);
    ASSERT_NE(region.base, nullptr) << c.what;
    if (c.decommit) {
      ASSERT_TRUE(VirtualFree(region.Page(4), kPage, MEM_DECOMMIT)) << c.what;
    }
    // volatile keeps the compiler from dropping the read, so the death-test child really touches
    // page 4.
    volatile unsigned char* byte = region.Page(4);
    // The empty pattern matches any output, so only the child's death is required; each case's
    // Region is released in the parent afterwards.
    EXPECT_DEATH((void)*byte, "") << c.what;
  }
}

TEST(VirtualMemory, RequestsOutsideTheRulesFailWithTheirError) {
  Region region(MEM_RESERVE | MEM_COMMIT);
  ASSERT_NE(region.base, nullptr);
  unsigned char* end = region.Page(8);
  struct AllocCase {
    const char* what;
    void* address;
    size_t bytes;
    DWORD type, protection, error;
  };
  // Each case must return null and leave its own error code, while the reservation at region.base
  // stays committed.
  for (const AllocCase& c : {
           AllocCase{"no bytes", nullptr, 0, MEM_RESERVE, PAGE_READWRITE, ERROR_INVALID_PARAMETER},
           AllocCase{"no type", nullptr, kPage, 0, PAGE_READWRITE, ERROR_INVALID_PARAMETER},
           AllocCase{"a free type", nullptr, kPage, MEM_COMMIT | MEM_DECOMMIT, PAGE_READWRITE,
                     ERROR_INVALID_PARAMETER},
           AllocCase{"an unknown protection", nullptr, kPage, MEM_COMMIT, 0x40u, ERROR_INVALID_PARAMETER},
           AllocCase{"a reservation at an address", region.base, kPage, MEM_RESERVE, PAGE_READWRITE,
                     ERROR_INVALID_PARAMETER},
           AllocCase{"a commit past the reservation's end", region.Page(7), 2 * kPage, MEM_COMMIT,
                     PAGE_READWRITE, ERROR_INVALID_ADDRESS},
           AllocCase{"a commit outside any reservation", end + 64 * kPage, kPage, MEM_COMMIT, PAGE_READWRITE,
                     ERROR_INVALID_ADDRESS},
       }) {
    // Resetting first keeps an error left over from the previous case from passing the check.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(VirtualAlloc(c.address, c.bytes, c.type, c.protection), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  struct FreeCase {
    const char* what;
    void* address;
    size_t bytes;
    DWORD type, error;
  };
  for (const FreeCase& c : {
           // MEM_RELEASE needs size 0 and the reservation's base; a nonzero size and an inner
           // address are refused with different codes.
           FreeCase{"a release with a size", region.base, kPage, MEM_RELEASE, ERROR_INVALID_PARAMETER},
           FreeCase{"a release inside the reservation", region.Page(1), 0, MEM_RELEASE, ERROR_INVALID_ADDRESS},
           FreeCase{"both release and decommit", region.base, 0, MEM_RELEASE | MEM_DECOMMIT,
                    ERROR_INVALID_PARAMETER},
           FreeCase{"a whole decommit not at the base", region.Page(1), 0, MEM_DECOMMIT, ERROR_INVALID_ADDRESS},
           FreeCase{"a decommit past the end", region.Page(7), 2 * kPage, MEM_DECOMMIT, ERROR_INVALID_ADDRESS},
       }) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(VirtualFree(c.address, c.bytes, c.type)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // None of the refused requests touched the reservation.
  std::memset(region.base, 0x77, 8 * kPage);
  ASSERT_TRUE(VirtualFree(region.base, 0, MEM_RELEASE));
  // Nulling base stops the destructor from releasing the reservation a second time.
  region.base = nullptr;
}

TEST(VirtualFree, AReleasedReservationIsGone) {
  // The counters are compared as differences from these readings, so memory held elsewhere in the
  // process does not matter.
  const size_t reserved = platform::VirtualReservedBytes();
  const size_t resident = platform::VirtualResidentBytes();
  void* base = VirtualAlloc(nullptr, 3 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  ASSERT_NE(base, nullptr);
  std::memset(base, 1, 2 * kPage);
  EXPECT_EQ(platform::VirtualReservedBytes(), reserved + 3 * kPage);
  // Three pages are committed, but only the two written ones are expected to become resident.
  EXPECT_EQ(platform::VirtualResidentBytes(), resident + 2 * kPage);
  ASSERT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
  EXPECT_EQ(platform::VirtualReservedBytes(), reserved);
  SetLastError(ERROR_SUCCESS);
  // A second release of the same base fails, and so does committing into the freed range.
  EXPECT_FALSE(VirtualFree(base, 0, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(VirtualAlloc(base, kPage, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

}  // namespace
