// Whole-file replacement as the profile writer does it (a full disk never
// costs the old text, links and pipes are handled without harm), and
// ReplaceFileA, MoveFileExA and CreateFileA as Windows documents them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <file_setups.h>
#include <gtest/gtest.h>

#include <scratch_folder.h>
#include <platform_testing.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as "(missing)", so a check for absence compares like any
// other text.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(missing)";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Truncates any existing file, so each loop pass starts from exactly these bytes.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Counts the folder's entries, so a replacement file left behind after a failure shows up as one
// extra entry.
size_t EntriesIn(const std::string& folder) {
  size_t n = 0;
  for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it) ++n;
  return n;
}

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.Folder().string();
    file_ = dir_ + "/save.ini";
  }
  void TearDown() override {
    // Restores unlimited room so that a limit set in one test does not reach the next, and removes
    // the folder on the other file system if one was made.
    platform::SetDiskRoomForReplacements(SIZE_MAX);
    if (!other_.empty()) fs::remove_all(other_);
  }
  // Each call sets key k in section s, in file_ unless another path is given.
  BOOL Set(const char* value, const std::string& path = "") {
    return WritePrivateProfileStringA("s", "k", value, (path.empty() ? file_ : path).c_str());
  }

  ScratchFolder scratch_{"orvek-replace"};
  std::string dir_, file_, other_;
};

// "[s]\nk=22\n" is 9 bytes, so room for 4 refuses the write and room for 10 allows it.
TEST_F(FileReplaceTest, AFullDiskKeepsTheOldTextWhole) {
  // The new text needs 9 bytes; the disk has room for 4.
  std::string hardLink = dir_ + "/second.ini";
  struct Case {
    const char* name;
    bool linked;  // a hard-linked file is rewritten in place: room is checked first
  } cases[] = {{"new file renamed over", false}, {"rewritten in place", true}};
  for (const Case& c : cases) {
    Write(file_, "[s]\nk=1\n");
    if (c.linked) fs::create_hard_link(file_, hardLink);
    platform::SetDiskRoomForReplacements(4);
    EXPECT_FALSE(Set("22")) << c.name;
    EXPECT_EQ(Read(file_), "[s]\nk=1\n") << c.name;
    // Only the two names of the linked case remain, with no new file left over.
    EXPECT_EQ(EntriesIn(dir_), c.linked ? 2u : 1u) << c.name << ": no new file left behind";
    platform::SetDiskRoomForReplacements(10);
    EXPECT_TRUE(Set("22")) << c.name;
    EXPECT_EQ(Read(file_), "[s]\nk=22\n") << c.name;
    if (c.linked) {
      // Both names share one inode, so the in-place rewrite shows through the link as well.
      EXPECT_EQ(Read(hardLink), "[s]\nk=22\n") << c.name;
      fs::remove(hardLink);
    }
  }
}

// ReplaceFileA renames: the name gets the replacement's file, identity and
// all, with the replaced file's permissions; another name of the old file
// keeps the old text. With a backup name the old file lives on under it.
TEST_F(FileReplaceTest, ReplaceFileAGivesTheNameTheReplacementsFile) {
  std::string replacement = dir_ + "/new.ini", other = dir_ + "/other.ini", backup = dir_ + "/old.ini";
  for (bool withBackup : {false, true}) {
    Write(file_, "old\n");
    // Permissions 0604 on the replaced file must end up on the file that takes its name.
    chmod(file_.c_str(), 0604);
    fs::create_hard_link(file_, other);
    Write(replacement, "new\n");
    ino_t fresh = file_setups::Facts(replacement).inode;
    ASSERT_TRUE(ReplaceFileA(file_.c_str(), replacement.c_str(), withBackup ? backup.c_str() : nullptr, 0, nullptr,
                             nullptr));
    EXPECT_EQ(Read(file_), "new\n");
    EXPECT_EQ(file_setups::Facts(file_).inode, fresh);
    EXPECT_EQ(file_setups::Facts(file_).mode, 0604u);
    // The other name still points at the old inode, so it keeps the old text.
    EXPECT_EQ(Read(other), "old\n");
    EXPECT_FALSE(fs::exists(replacement));
    EXPECT_EQ(Read(backup), withBackup ? "old\n" : "(missing)");
    fs::remove(other);
    // fs::remove gives false for a missing file and does not throw, so this works in both loop
    // passes.
    fs::remove(backup);
  }
}

// What each documented failure leaves behind, as the callers must expect it.
TEST_F(FileReplaceTest, ReplaceFileAFailsAsWindowsDocuments) {
  std::string replacement = dir_ + "/new.ini", backup = dir_ + "/old.ini";
  Write(replacement, "new\n");
  SetLastError(0);
  // A missing replaced file gives ERROR_FILE_NOT_FOUND, and a folder in its place gives
  // ERROR_ACCESS_DENIED; in both cases the replacement is left untouched.
  EXPECT_FALSE(ReplaceFileA((dir_ + "/missing.ini").c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(ReplaceFileA(dir_.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Read(replacement), "new\n");

  // A rename cannot cross file systems, so the replacement there cannot be moved.
  other_ = file_setups::FolderOnAnotherFileSystem(dir_);
  if (other_.empty()) GTEST_SKIP() << "no second file system (tmpfs at /dev/shm) on this machine";
  std::string away = other_ + "/new.ini";
  for (bool withBackup : {true, false}) {
    Write(file_, "old\n");
    Write(away, "new\n");
    EXPECT_FALSE(ReplaceFileA(file_.c_str(), away.c_str(), withBackup ? backup.c_str() : nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    // With a backup name both keep theirs; without one the old file is gone.
    EXPECT_EQ(Read(file_), withBackup ? "old\n" : "(missing)");
    EXPECT_EQ(Read(away), "new\n");
    // The backup name is never created when the move fails, with or without a backup name.
    EXPECT_FALSE(fs::exists(backup));
  }
}

TEST_F(FileReplaceTest, MoveAndCreateGiveWindowsErrorCodes) {
  std::string taken = dir_ + "/taken.ini";
  Write(file_, "a");
  Write(taken, "b");
  // The same clash gives ERROR_ALREADY_EXISTS from MoveFileExA but ERROR_FILE_EXISTS from
  // CreateFileA with CREATE_NEW.
  EXPECT_FALSE(MoveFileExA(file_.c_str(), taken.c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(CreateFileA(taken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_TRUE(MoveFileExA(file_.c_str(), taken.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Read(taken), "a");
  other_ = file_setups::FolderOnAnotherFileSystem(dir_);
  if (other_.empty()) GTEST_SKIP() << "no second file system (tmpfs at /dev/shm) on this machine";
  // Without a flag that allows copying, a move across devices fails with ERROR_NOT_SAME_DEVICE and
  // leaves the source in place.
  EXPECT_FALSE(MoveFileExA(taken.c_str(), (other_ + "/moved.ini").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
  EXPECT_EQ(Read(taken), "a");
}

TEST_F(FileReplaceTest, ADanglingLinkGetsItsFileAndStaysALink) {
  std::string target = dir_ + "/later.ini", link = dir_ + "/link.ini";
  // The link is resolved against its own folder, so later.ini is made next to it.
  fs::create_symlink("later.ini", link);  // relative, as links often are
  EXPECT_TRUE(Set("v", link));
  EXPECT_TRUE(fs::is_symlink(link));
  // A new file gets its section header and entry with CR LF line breaks.
  EXPECT_EQ(Read(target), "[s]\r\nk=v\r\n");

  // A loop of links is no file at all.
  std::string a = dir_ + "/a.ini", b = dir_ + "/b.ini";
  fs::create_symlink(b, a);
  fs::create_symlink(a, b);
  EXPECT_FALSE(Set("v", a));
  EXPECT_TRUE(fs::is_symlink(a));
  EXPECT_TRUE(fs::is_symlink(b));
}

TEST_F(FileReplaceTest, ProfileFunctionsNeitherWaitOnAPipeNorReadADevice) {
  std::string pipe = dir_ + "/pipe.ini";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  char buffer[16] = "x";
  for (const char* path : {pipe.c_str(), "/dev/zero"}) {
    // A pipe and a device both read as empty, so the default comes back with its length, 4, and
    // the read does not block waiting for a writer.
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "dflt", buffer, sizeof buffer, path), 4u) << path;
    EXPECT_STREQ(buffer, "dflt") << path;
  }
  EXPECT_FALSE(Set("v", pipe));
  EXPECT_TRUE(fs::is_fifo(pipe));
  // The refused write leaves no replacement file beside the pipe.
  EXPECT_EQ(EntriesIn(dir_), 1u);
}

TEST_F(FileReplaceTest, HandlesTellFilesFromDevicesAndPipesAndFlush) {
  std::string pipe = dir_ + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  Write(file_, "x");
  struct Case {
    std::string path;
    DWORD type;
  } cases[] = {{file_, FILE_TYPE_DISK}, {"/dev/zero", FILE_TYPE_CHAR}, {pipe, FILE_TYPE_PIPE}};
  for (const Case& c : cases) {
    HANDLE h = CreateFileA(c.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Opening a pipe for reading with no writer must return at once for this to pass.
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.path << ": opening a pipe does not wait for a writer";
    EXPECT_EQ(GetFileType(h), c.type) << c.path;
    CloseHandle(h);
  }
  HANDLE h = CreateFileA(file_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);
  // The invalid handle value is no file: its type is unknown and flushing it fails.
  EXPECT_EQ(GetFileType(INVALID_HANDLE_VALUE), FILE_TYPE_UNKNOWN);
  EXPECT_FALSE(FlushFileBuffers(INVALID_HANDLE_VALUE));
}

}  // namespace
