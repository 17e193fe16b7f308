// Both file stores save through links, hard links, folders the user may not
// add files to, and files of other owners, without losing the save or the
// file's owner and mode.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <file_setups.h>
#include <gtest/gtest.h>

#include <host/core_string.h>

#include "cached_ini_file.h"
#include "ini_file.h"
#include "whole_file_replace.h"
#include "store_test_support.h"

namespace {

namespace fs = std::filesystem;
using file_setups::Facts;
using store_test::ReadFile;
using store_test::WriteFile;

constexpr char kOldText[] = "[s]\nk=old\n";

// One way a store saves k=new in section s of a file holding kOldText.
struct Saver {
  const char* name;
  std::function<void(const std::string& path)> save;
  std::string saved;  // the file afterwards
  // The profile functions rewrite the file in place; the cached store's
  // ReplaceFileA gives the name its new file, which on Windows belongs to the
  // saving user (the permissions go with the name), and leaves the old text
  // to the file's other hard links.
  bool inPlace;
};

const Saver kSavers[] = {
    {"INI store", [](const std::string& path) { INIFile(path.c_str()).SetStr("s", "k", "new"); }, "[s]\nk=new\n", true},
    {"cached INI store",
     [](const std::string& path) { CachedINIFile(path.c_str(), true).SetStr("s", "k", "new"); }, "[s]\nk=new\n\n",
     false},
};

size_t EntriesIn(const std::string& folder) {
  size_t n = 0;
  for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it) ++n;
  return n;
}

class SaveSetupsTest : public store_test::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // Other users pass through to the set-ups made inside.
    chmod(dir_.c_str(), 0755);
  }
  void TearDown() override {
    if (!other_.empty()) fs::remove_all(other_);
    for (const std::string& folder : lockedFolders_) chmod(folder.c_str(), 0755);
    ScratchFolder::TearDown();
  }
  // A folder of its own per saver, so that the set-ups do not meet.
  std::string Folder(const Saver& saver, const std::string& base) {
    std::string folder = base + "/" + (saver.name[0] == 'I' ? "ini" : "cached");
    fs::create_directories(folder);
    return folder;
  }

  std::string other_;
  std::vector<std::string> lockedFolders_;
};

TEST_F(SaveSetupsTest, ALinkToAFileOnAnotherFileSystemStaysALink) {
  other_ = file_setups::FolderOnAnotherFileSystem(dir_);
  if (other_.empty()) GTEST_SKIP() << "no second file system (tmpfs at /dev/shm) on this machine";
  for (const Saver& saver : kSavers) {
    std::string target = Folder(saver, other_) + "/real.ini";
    std::string link = Folder(saver, dir_) + "/link.ini";
    WriteFile(target, kOldText);
    fs::create_symlink(target, link);
    saver.save(link);
    EXPECT_EQ(ReadFile(target), saver.saved) << saver.name;
    EXPECT_TRUE(fs::is_symlink(link)) << saver.name;
    EXPECT_EQ(fs::read_symlink(link), target) << saver.name;
    EXPECT_EQ(EntriesIn(fs::path(link).parent_path()), 1u) << saver.name << ": nothing left beside the link";
    EXPECT_EQ(EntriesIn(fs::path(target).parent_path()), 1u) << saver.name << ": nothing left beside the file";
  }
}

TEST_F(SaveSetupsTest, AWritableFileInAFolderThatRefusesNewFilesIsRewrittenInPlace) {
  // The user's own temporary folder, as TMP names it.
  std::string staging = Path("user-tmp");
  fs::create_directory(staging);
  chmod(staging.c_str(), 0777);
  for (const Saver& saver : kSavers) {
    std::string folder = Folder(saver, dir_);
    std::string file = folder + "/locked.ini";
    WriteFile(file, kOldText);
    chmod(file.c_str(), 0666);
    chmod(folder.c_str(), 0555);
    lockedFolders_.push_back(folder);
    file_setups::FileFacts before = Facts(file);
    EXPECT_TRUE(file_setups::RunUnprivileged([&] {
      setenv("TMP", staging.c_str(), 1);
      saver.save(file);
      return true;
    })) << saver.name;
    EXPECT_EQ(ReadFile(file), saver.saved) << saver.name;
    file_setups::FileFacts after = Facts(file);
    EXPECT_EQ(after.inode, before.inode) << saver.name << ": the same file, rewritten";
    EXPECT_EQ(after.owner, before.owner) << saver.name;
    EXPECT_EQ(after.mode, 0666u) << saver.name;
    EXPECT_EQ(EntriesIn(folder), 1u) << saver.name;
    EXPECT_EQ(EntriesIn(staging), 0u) << saver.name << ": the waiting text is gone";
  }
}

// A rewrite in place reaches every name of the file; a replacement gives the
// saved name a new file and leaves the others the old text whole.
TEST_F(SaveSetupsTest, AHardLinkedFileIsSavedInPlaceOrReplacedWhole) {
  for (const Saver& saver : kSavers) {
    std::string folder = Folder(saver, dir_);
    std::string first = folder + "/first.ini", second = folder + "/second.ini";
    WriteFile(first, kOldText);
    fs::create_hard_link(first, second);
    ino_t inode = Facts(first).inode;
    saver.save(first);
    EXPECT_EQ(ReadFile(first), saver.saved) << saver.name;
    EXPECT_EQ(ReadFile(second), saver.inPlace ? saver.saved : kOldText) << saver.name;
    EXPECT_EQ(Facts(first).inode == inode, saver.inPlace) << saver.name;
    EXPECT_EQ(Facts(second).inode, inode) << saver.name;
    EXPECT_EQ(Facts(second).links, saver.inPlace ? 2u : 1u) << saver.name;
    EXPECT_EQ(EntriesIn(folder), 2u) << saver.name;
  }
}

// The process ending inside the cached store's save (here: at its second
// write, a megabyte into the text) leaves every name of the file its old
// text whole.
TEST_F(SaveSetupsTest, AProcessThatEndsInsideASaveLeavesTheOldTextWhole) {
  std::string first = Path("first.ini"), second = Path("second.ini");
  std::string oldText, newText;
  for (int i = 0; oldText.size() < (3u << 20); ++i) oldText += "[s" + std::to_string(i) + "]\nk=old\n";
  for (int i = 0; newText.size() < (3u << 20); ++i) newText += "[s" + std::to_string(i) + "]\nk=new and longer\n";
  for (bool linked : {false, true}) {
    WriteFile(first, oldText);
    if (linked) fs::create_hard_link(first, second);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FileSaveCalls calls;
      calls.write = [](HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
        static int writes = 0;
        if (writes++ == 1) _exit(0);
        return ::WriteFile(file, buffer, toWrite, written, overlapped);
      };
      ReplaceFileWhole(first.c_str(), newText, calls);
      _exit(1);  // the save never came to its second write
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "linked " << linked;
    EXPECT_TRUE(ReadFile(first) == oldText) << "linked " << linked;
    if (linked) {
      EXPECT_TRUE(ReadFile(second) == oldText);
    }
    // The next save takes over what the ended one left beside the file.
    EXPECT_TRUE(ReplaceFileWhole(first.c_str(), newText));
    EXPECT_TRUE(ReadFile(first) == newText) << "linked " << linked;
    EXPECT_EQ(EntriesIn(dir_), linked ? 2u : 1u) << "linked " << linked;
    fs::remove(first);
    fs::remove(second);
  }
}

TEST_F(SaveSetupsTest, ASaveKeepsTheFilesModeAndGivesItTheOwnerWindowsWould) {
  uid_t otherUser = 0;
  gid_t otherGroup = 0;
  bool asRoot = geteuid() == 0 && file_setups::UnprivilegedUser(&otherUser, &otherGroup);
  for (const Saver& saver : kSavers) {
    std::string file = Folder(saver, dir_) + "/owned.ini";
    WriteFile(file, kOldText);
    chmod(file.c_str(), 0640);
    // Root can give the file away; anyone else checks their own file's mode.
    if (asRoot) {
      ASSERT_EQ(chown(file.c_str(), otherUser, otherGroup), 0);
    }
    file_setups::FileFacts before = Facts(file);
    saver.save(file);
    EXPECT_EQ(ReadFile(file), saver.saved) << saver.name;
    file_setups::FileFacts after = Facts(file);
    EXPECT_EQ(after.owner, saver.inPlace ? before.owner : geteuid()) << saver.name;
    EXPECT_EQ(after.group, saver.inPlace ? before.group : getegid()) << saver.name;
    EXPECT_EQ(after.mode, 0640u) << saver.name;
  }
  if (!asRoot) GTEST_SKIP() << "owner kept through a change of owner needs root; the mode was checked";
}

TEST_F(SaveSetupsTest, AnotherUsersWritableFileGetsTheOwnerWindowsWould) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  uid_t user = 0;
  gid_t group = 0;
  ASSERT_TRUE(file_setups::UnprivilegedUser(&user, &group));
  for (const Saver& saver : kSavers) {
    std::string folder = Folder(saver, dir_);
    chmod(folder.c_str(), 0777);  // the user may add files here, but not give them root's name
    std::string file = folder + "/shared.ini";
    WriteFile(file, kOldText);
    chmod(file.c_str(), 0666);
    EXPECT_TRUE(file_setups::RunUnprivileged([&] {
      saver.save(file);
      return true;
    })) << saver.name;
    EXPECT_EQ(ReadFile(file), saver.saved) << saver.name;
    EXPECT_EQ(Facts(file).owner, saver.inPlace ? 0u : user) << saver.name;
    EXPECT_EQ(Facts(file).mode, 0666u) << saver.name;
    EXPECT_EQ(EntriesIn(folder), 1u) << saver.name;
  }
}

// A file the user may write but not read: the cached store did not read it,
// so its close never replaces it (and says so).
TEST_F(SaveSetupsTest, AFileTheUserMayWriteButNotReadKeepsEveryKey) {
  std::string folder = Path("shared");
  fs::create_directory(folder);
  chmod(folder.c_str(), 0777);  // the user may add files here: the file could be replaced
  std::string file = folder + "/write-only.ini";
  WriteFile(file, kOldText);
  chmod(file.c_str(), 0222);
  EXPECT_TRUE(file_setups::RunUnprivileged([&] {
    CachedINIFile store(file.c_str(), true);
    char* value = store.GetStr("s", "k", "unread");
    bool unread = std::string(value ? value : "") == "unread";
    FreeCoreString(value);
    store.SetStr("s", "j", "new");
    return unread;
  }));
  chmod(file.c_str(), 0644);
  EXPECT_EQ(ReadFile(file), kOldText);
  EXPECT_EQ(EntriesIn(folder), 1u);
}

}  // namespace
