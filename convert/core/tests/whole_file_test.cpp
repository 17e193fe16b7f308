// The whole-file reader: what it reads, what it refuses before reading, and
// that the file is closed on every way out.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <convert/whole_file.h>

namespace {

class WholeFileTest : public ::testing::Test {
 protected:
  // Every file lives in the scratch folder, which is made for each test.
  std::string Path(const char* name) const { return (folder_ / name).string(); }
  std::string WriteFile(const char* name, const std::string& text) const {
    const std::string path = Path(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file) {
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
    }
    return path;
  }

 private:
  ScratchFolder scratch_{"orvek-whole-file"};
  // Declared after scratch_, so the reference binds only once the folder exists.
  const std::filesystem::path& folder_ = scratch_.Folder();
};

// Counts the entries of /proc/self/fd. The listing includes its own descriptor and the dot
// entries, which are the same in every call, so only differences between counts mean anything.
size_t OpenDescriptors() {
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

// Reads path into a vector, counting the calls of hold.
struct Reading {
  bool read = false;
  // Starts at 1234, so the tests can see whether the reader wrote a size; a refusal must leave 0.
  size_t size = 1234;
  int holds = 0;
  std::vector<unsigned char> bytes;
};
Reading ReadInto(const char* path) {
  Reading r;
  r.read = ReadWholeFile(
      path,
      [&r](size_t bytes) {
        ++r.holds;
        // The 0xCD fill shows any byte the file did not overwrite.
        r.bytes.assign(bytes, 0xCD);
        return r.bytes.data();
      },
      &r.size);
  return r;
}

TEST_F(WholeFileTest, ReadsARegularFileWholeIntoTheCallersMemory) {
  // The length is given as 22 because the text holds zero bytes, which a plain literal would cut
  // off. The empty file is checked too.
  const std::string text("IDP3\0\x0f\0\0 and the rest", 22);
  for (const std::string& content : {text, std::string()}) {
    const std::string path = WriteFile("part.md3", content);
    Reading r = ReadInto(path.c_str());
    EXPECT_TRUE(r.read) << content.size();
    EXPECT_EQ(r.size, content.size());
    EXPECT_EQ(r.holds, 1) << "room is asked for once, of the file's size";
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), content);
  }
}

TEST_F(WholeFileTest, RefusesWhatIsNoRegularFileBeforeReadingIt) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  // Held open with bytes in it: a reader that took the pipe would find a
  // size of 0 and read nothing, or wait for the rest.
  const int pipeEnds = open(Path("pipe").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(pipeEnds, 0);
  ASSERT_EQ(write(pipeEnds, "IDP3", 4), 4);
  std::filesystem::create_directory(Path("folder"));
  WriteFile("plain", "x");
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"a FIFO", Path("pipe")},
      {"a device", "/dev/zero"},
      {"a folder", Path("folder")},
      {"a missing file", Path("absent")},
      {"a path through a file", Path("plain") + "/x"},
  };
  // The count is taken once after setup; every refused case must bring it back to this number.
  const size_t descriptors = OpenDescriptors();
  for (const Case& c : cases) {
    Reading r = ReadInto(c.path.c_str());
    EXPECT_FALSE(r.read) << c.what;
    EXPECT_EQ(r.holds, 0) << c.what << ": no room is asked for";
    EXPECT_EQ(r.size, 0u) << c.what;
    EXPECT_EQ(OpenDescriptors(), descriptors) << c.what << " is closed again";
  }
  // A null path is refused without asking for room.
  Reading none = ReadInto(nullptr);
  EXPECT_FALSE(none.read);
  EXPECT_EQ(none.holds, 0);
  close(pipeEnds);
}

TEST_F(WholeFileTest, RefusesAFilePastTheMemoryCeilingBeforeAskingForRoom) {
  // Sparse: the size is what counts, no disk is used.
  const std::string path = Path("large");
  WriteFile("large", "");
  // One byte past the ceiling is the smallest size that must be refused.
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kConversionMemoryCeiling + 1)), 0);
  Reading r = ReadInto(path.c_str());
  EXPECT_FALSE(r.read);
  EXPECT_EQ(r.holds, 0);
  EXPECT_EQ(r.size, 0u);
}

TEST_F(WholeFileTest, OutOfMemoryInTheCallersHoldPassesThroughWithTheFileClosed) {
  const std::string path = WriteFile("part.md3", "bytes");
  const size_t descriptors = OpenDescriptors();
  // Size starts at 99 and must be 0 after the throw, so the reader sets it before calling hold.
  size_t size = 99;
  EXPECT_THROW(ReadWholeFile(path.c_str(), [](size_t) -> unsigned char* { throw std::bad_alloc(); }, &size),
               std::bad_alloc);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(size, 0u);
}

}  // namespace
