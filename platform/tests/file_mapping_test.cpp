// Read-only file mappings: views of the whole file or from an offset, the
// sizes at the page's edges, and what a read-only mapping refuses.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include <windows.h>

namespace {

namespace fs = std::filesystem;

// View offsets must be multiples of this value; offsets of 100 and 4096 are refused below.
constexpr size_t kGranularity = 65536;

class FileMapping : public ::testing::Test {
 protected:

  // A file of size bytes that differ from their neighbours, open for reading.
  HANDLE Open(size_t size, std::string* bytes, DWORD access = GENERIC_READ) {
    // Seeded by the size, so each size always gets the same bytes.
    std::mt19937 random(static_cast<unsigned>(size));
    bytes->assign(size, '\0');
    for (char& c : *bytes) c = static_cast<char>(random());
    // One file name per size, so files of different sizes never share a path.
    std::string name = "f";
    name += std::to_string(size);
    const std::string path = (root / name).string();
    // Written through a handle that shares nothing, and closed before the reopen, so the write's
    // sharing never blocks the handle that is returned.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, bytes->data(), static_cast<DWORD>(size), &written, nullptr));
    EXPECT_TRUE(CloseHandle(h));
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  ScratchFolder scratch_{"orvek-mapping"};
  // Declared after scratch_, so the folder exists when root is set; swapping these two members
  // would read a folder not yet made.
  const fs::path root = scratch_.Folder();
};

TEST_F(FileMapping, AWholeViewHoldsTheFileAtEverySize) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Sizes one below, at and one past a page, plus multiples of the granularity and a size that
  // ends partway through a page.
  for (size_t size : {size_t{1}, page - 1, page, page + 1, 3 * page, kGranularity, 3 * kGranularity + 17}) {
    SCOPED_TRACE(size);
    std::string bytes;
    HANDLE file = Open(size, &bytes);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // The view outlives both handles.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_TRUE(std::string(view, size) == bytes);
    EXPECT_TRUE(UnmapViewOfFile(view));
    // Once a view is unmapped, unmapping it again fails.
    EXPECT_FALSE(UnmapViewOfFile(view));
  }
}

TEST_F(FileMapping, ViewsFromAnOffsetAndOfAShorterMapping) {
  const size_t size = 3 * kGranularity + 100;
  std::string bytes;
  HANDLE file = Open(size, &bytes);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  struct Case {
    DWORD offset;
    size_t bytes;  // 0: to the mapping's end
    size_t expected;
  };
  // A size of 0 runs to the end of the mapping. An offset of 65536 with size 0 expects size -
  // 65536 = 131172 bytes, and the third case ends exactly at the file's last byte.
  for (const Case& c : {Case{kGranularity, 0, size - kGranularity}, Case{2 * kGranularity, 50, 50},
                        Case{3 * kGranularity, 100, 100}, Case{0, size, size}}) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.bytes);
    const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, c.offset, c.bytes));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(std::string(view, c.expected) == bytes.substr(c.offset, c.expected));
    EXPECT_TRUE(UnmapViewOfFile(view));
  }
  struct Refused {
    DWORD offset;
    size_t bytes;
    DWORD error;
  };
  // Unaligned offsets get ERROR_MAPPED_ALIGNMENT. Sizes or offsets that go past the mapping get
  // ERROR_INVALID_PARAMETER: size + 1, one byte past the end from the last offset, and an offset
  // beyond the file.
  for (const Refused& r : {Refused{100, 0, ERROR_MAPPED_ALIGNMENT}, Refused{4096, 10, ERROR_MAPPED_ALIGNMENT},
                           Refused{0, size + 1, ERROR_INVALID_PARAMETER},
                           Refused{3 * kGranularity, 101, ERROR_INVALID_PARAMETER},
                           Refused{4 * kGranularity, 0, ERROR_INVALID_PARAMETER}}) {
    SCOPED_TRACE(testing::Message() << r.offset << " " << r.bytes);
    // Cleared first so that an error code left from an earlier call cannot satisfy the check.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, r.offset, r.bytes), nullptr);
    EXPECT_EQ(GetLastError(), r.error);
  }
  EXPECT_TRUE(CloseHandle(mapping));

  // A mapping of the first bytes ends there; one beyond the file is refused.
  mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 1000, nullptr);
  ASSERT_NE(mapping, nullptr);
  const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(std::string(view, 1000) == bytes.substr(0, 1000));
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 1001), nullptr);
  EXPECT_TRUE(CloseHandle(mapping));
  // A read-only mapping cannot make the file longer, so any size past the file is refused,
  // including a high size part of 1.
  EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, static_cast<DWORD>(size + 1), nullptr), nullptr);
  EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 1, 0, nullptr), nullptr);
  EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FileMapping, AnEmptyFileHasNoMapping) {
  std::string bytes;
  HANDLE file = Open(0, &bytes);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SetLastError(ERROR_SUCCESS);
  // An empty file with size 0 fails with ERROR_FILE_INVALID, not with a mapping of zero bytes.
  EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  EXPECT_TRUE(CloseHandle(file));
}

// Handles of one kind are refused where the other is wanted.
TEST_F(FileMapping, OnlyReadOnlyMappingsOfReadableFiles) {
  constexpr DWORD kPageReadWrite = 0x04, kFileMapWrite = 0x0002;
  std::string bytes;
  HANDLE file = Open(5000, &bytes);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Read-write protection and named mappings are both refused, even for a readable file.
  EXPECT_EQ(CreateFileMappingA(file, nullptr, kPageReadWrite, 0, 0, nullptr), nullptr);
  EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, "named"), nullptr);
  // A file handle passed where a mapping is expected gives ERROR_INVALID_HANDLE.
  EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  // A mapping handle passed where a file is expected is refused, both by CreateFileMappingA and by
  // ReadFile.
  EXPECT_EQ(CreateFileMappingA(mapping, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  char buffer[16];
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(mapping, buffer, sizeof buffer, &read, nullptr));
  // Write access to a view of a read-only mapping gives ERROR_ACCESS_DENIED.
  EXPECT_EQ(MapViewOfFile(mapping, kFileMapWrite, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  // The write crashes in a death-test child, so the next check in this process still sees the
  // file's first byte.
  EXPECT_DEATH(*static_cast<volatile char*>(view) = 'x', "");
  EXPECT_EQ(view[0], bytes[0]);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(file));

  std::string ignored;
  HANDLE writeOnly = Open(5000, &ignored, GENERIC_WRITE);
  ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
  // Without read access the file cannot back even a read-only mapping, and the call gives
  // ERROR_ACCESS_DENIED.
  EXPECT_EQ(CreateFileMappingA(writeOnly, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(CloseHandle(writeOnly));
}

}  // namespace
