// Paths, folders and files with the Windows calls the system makes.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <platform_files.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch folder. `root` is declared after `scratch_`, so `scratch_` is
// already built when `Folder()` is called. Swapping the two members would read a folder that does
// not exist yet.
class Files : public ::testing::Test {
 protected:
  ScratchFolder scratch_{"orvek-files"};
  const fs::path root = scratch_.Folder();
};

// Replaces "/" by "\" so the layer has to read Windows separators.
std::string Backslashed(const fs::path& p) {
  std::string s = p.string();
  // Example: "/s/orvek-files/sub" becomes "\s\orvek-files\sub". Only '/' changes, so a path that
  // already holds backslashes keeps them.
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// One file's whole life, always through backslash paths: create a folder, write six bytes, read
// them back, open the file through `PathFopen`, delete it, then check the errors for the missing
// file.
TEST_F(Files, CreateWriteReadAndDeleteThroughBackslashPaths) {
  ASSERT_TRUE(CreateDirectoryA(Backslashed(root / "sub").c_str(), nullptr));
  // A second create of the same folder is refused. The error is read on the next line, before any
  // other call can overwrite it.
  EXPECT_FALSE(CreateDirectoryA(Backslashed(root / "sub").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  std::string path = Backslashed(root / "sub" / "f.bin");
  // `CREATE_ALWAYS` creates or truncates the file. The handle shares nothing, so it is closed
  // before the reopen below.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "abcdef", 6, &written, nullptr));
  EXPECT_EQ(written, 6u);
  EXPECT_TRUE(CloseHandle(h));

  // `OPEN_EXISTING` reopens the file for reading. The file is now 6 bytes, so `GetFileSize` must
  // report exactly that.
  h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(h, nullptr), 6u);
  // The buffer is zero-filled and larger than the six bytes. The read therefore leaves a
  // terminator after "abcdef", which `EXPECT_STREQ` needs.
  char buf[16] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &read, nullptr));
  EXPECT_EQ(read, 6u) << "a read past the end is short, not an error";
  EXPECT_STREQ(buf, "abcdef");
  CloseHandle(h);

  // `PathFopen` has to accept the same backslash path that the Windows calls took.
  FILE* f = PathFopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  EXPECT_TRUE(DeleteFileA(path.c_str()));
  // The second delete finds nothing and fails. An `OPEN_EXISTING` open then fails with
  // `ERROR_FILE_NOT_FOUND`.
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Opening a pipe does not wait for its writer, but reading it does wait for
// its bytes as on a regular handle.
TEST_F(Files, APipeOpensAtOnceAndItsReadsWaitForTheBytes) {
  const fs::path fifo = root / "pipe";
  // `mkfifo` creates a named pipe that only its owner can read and write.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The open must return while no writer exists yet. A plain blocking open for reading would hang
  // here.
  HANDLE h = CreateFileA(fifo.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The writer opens after the reader is already open, so this open does not block.
  const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // The bytes arrive 50 ms later. `ReadFile` therefore starts on an empty pipe and must wait for
  // them rather than returning 0 bytes.
  std::thread late([writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(write(writer, "abc", 3), 3);
    close(writer);
  });
  char buf[4] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(h, buf, 3, &read, nullptr));
  // The join comes before the checks, so the thread's own expectation and its close have finished.
  late.join();
  EXPECT_EQ(read, 3u);
  EXPECT_STREQ(buf, "abc");
  CloseHandle(h);
}

TEST_F(Files, CurrentDirectoryRoundTripsAndReportsTheSizeNeeded) {
  // The current directory is process-wide. It is saved here and restored on the last line so that
  // later tests start where they expect.
  char saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(Backslashed(root).c_str()));
  char now[MAX_PATH];
  // On success the count is the path's length without the terminator, which the next line checks
  // against `strlen`.
  DWORD n = GetCurrentDirectoryA(MAX_PATH, now);
  EXPECT_EQ(n, std::strlen(now));
  // Both sides go through `canonical` so that separator form and symbolic links do not decide the
  // comparison.
  EXPECT_EQ(fs::canonical(now), fs::canonical(root));
  char tiny[2];
  // Example: if the path is 20 characters, a 2-byte buffer gets 21 back.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof tiny, tiny), n + 1) << "too small: the size needed, terminator included";
  // A missing folder is refused, and the current directory stays at `root`.
  EXPECT_FALSE(SetCurrentDirectoryA(Backslashed(root / "missing").c_str()));
  SetCurrentDirectoryA(saved);
}

TEST_F(Files, TempPathPrefersTmpThenTempThenTheWindowsDirectory) {
  // An empty saved value stands for "unset", and `restore` below treats it that way.
  std::string oldTmp = std::getenv("TMP") ? std::getenv("TMP") : "";
  std::string oldTemp = std::getenv("TEMP") ? std::getenv("TEMP") : "";
  std::string oldWin = std::getenv("ORVEK_WINDOWS_DIR") ? std::getenv("ORVEK_WINDOWS_DIR") : "";
  std::string win = (root / "win").string();
  // The Windows directory is pointed into the scratch folder, which is where the last fallback
  // case looks for it.
  setenv("ORVEK_WINDOWS_DIR", win.c_str(), 1);
  char buf[MAX_PATH];

  setenv("TMP", "/tmp/a", 1);
  setenv("TEMP", "/tmp/b", 1);
  // With both variables set, `TMP` wins, and a '/' is appended because "/tmp/a" does not end in a
  // separator.
  GetTempPathA(MAX_PATH, buf);
  EXPECT_STREQ(buf, "/tmp/a/");
  unsetenv("TMP");
  GetTempPathA(MAX_PATH, buf);
  EXPECT_STREQ(buf, "/tmp/b/");
  // This value already ends in '\', so no second separator is added.
  setenv("TEMP", "C:\\temp\\", 1);
  GetTempPathA(MAX_PATH, buf);
  EXPECT_STREQ(buf, "C:\\temp\\") << "already ends in a separator";
  unsetenv("TEMP");
  // With neither variable set, the result is the Windows directory plus "/".
  GetTempPathA(MAX_PATH, buf);
  EXPECT_EQ(std::string(buf), win + "/");
  EXPECT_TRUE(fs::is_directory(win)) << "the Windows directory is created when missing";
  char windir[MAX_PATH];
  // Unlike `GetTempPathA`, this returns the folder without a trailing separator, and its length as
  // the count.
  EXPECT_EQ(GetWindowsDirectoryA(windir, MAX_PATH), win.size());
  EXPECT_EQ(std::string(windir), win);

  // An empty value unsets the variable. Any other value is set again.
  auto restore = [](const char* name, const std::string& v) {
    if (v.empty()) unsetenv(name);
    else setenv(name, v.c_str(), 1);
  };
  restore("TMP", oldTmp);
  restore("TEMP", oldTemp);
  restore("ORVEK_WINDOWS_DIR", oldWin);
}

// No window is shown. The caption, ": " and the text go to standard error with a newline, and the
// call answers `IDOK`.
TEST(MessageBox, WritesCaptionAndTextToStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Document not loaded", "Error", MB_OK), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Document not loaded\n");
}

// Text mode is Windows' own: what a program that forgot "b" gets there.
TEST_F(Files, TextModeFilesTranslateAsWindowsDoes) {
  std::string path = Backslashed(root / "text.txt");
  // `onDisk` holds the raw bytes written in binary mode. `readAsText` is what a text-mode read
  // must give.
  struct Case {
    const char* name;
    std::string onDisk;
    std::string readAsText;
  } cases[] = {
      {"CR LF reads as LF", "a\r\nb\r\n", "a\nb\n"},
      {"a lone CR stays", "a\rb\r", "a\rb\r"},
      {"0x1A ends the file", std::string("a\x1A" "b\n"), "a"},
      {"a bare LF stays", "a\nb", "a\nb"},
  };
  for (const Case& c : cases) {
    // `"wb"` writes the case's bytes unaltered, so each case starts from exactly its `onDisk`
    // contents.
    FILE* raw = PathFopen(path.c_str(), "wb");
    ASSERT_NE(raw, nullptr);
    std::fwrite(c.onDisk.data(), 1, c.onDisk.size(), raw);
    std::fclose(raw);
    // `"r"` without 'b' opens in text mode. That mode folds CR LF and stops at 0x1A.
    FILE* text = PathFopen(path.c_str(), "r");
    ASSERT_NE(text, nullptr);
    std::string read;
    // `fgetc` reads up to `EOF`, so in the 0x1A case the loop ends after "a" even though "b\n"
    // follows on disk.
    for (int ch; (ch = std::fgetc(text)) != EOF;) read += static_cast<char>(ch);
    std::fclose(text);
    EXPECT_EQ(read, c.readAsText) << c.name;
  }
  // In text mode each "\n" is written as "\r\n". The 8 characters of "one\ntwo\n" become 10 bytes
  // on disk.
  FILE* text = PathFopen(path.c_str(), "w");
  ASSERT_NE(text, nullptr);
  std::fputs("one\ntwo\n", text);
  std::fclose(text);
  FILE* raw = PathFopen(path.c_str(), "rb");
  ASSERT_NE(raw, nullptr);
  char bytes[32] = {};
  // The buffer holds 32 bytes, and `n` is the count actually read, so the comparison uses exactly
  // the file's bytes.
  size_t n = std::fread(bytes, 1, sizeof bytes, raw);
  std::fclose(raw);
  EXPECT_EQ(std::string(bytes, n), "one\r\ntwo\r\n");
  EXPECT_EQ(PathFopen((root / "missing" / "x").string().c_str(), "r"), nullptr);
}

// What each call does to a file another handle holds, as Windows decides it
// from the two opens' access and share modes. 0: the call succeeded.
DWORD Outcome(bool ok) { return ok ? 0 : GetLastError(); }

// A named operation on `file`. `other` is the second path for the move and replace calls. The
// result is 0 on success or the Windows error code.
struct FileCall {
  const char* name;
  std::function<DWORD(const std::string& file, const std::string& other)> call;
};

// Opens with the given access, share mode and disposition, then closes at once. `GetLastError` is
// taken before any other call can replace it.
DWORD OpenAndClose(const std::string& file, DWORD access, DWORD share, DWORD disposition) {
  HANDLE h = CreateFileA(file.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(h);
  return 0;
}

// The position of each entry matters. Every `expected` array in the tests below is indexed in this
// order, so adding or reordering entries means updating all of them.
const FileCall kFileCalls[] = {
    {"read open", [](auto& f, auto&) { return OpenAndClose(f, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING); }},
    {"write open", [](auto& f, auto&) { return OpenAndClose(f, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING); }},
    {"read open sharing nothing", [](auto& f, auto&) { return OpenAndClose(f, GENERIC_READ, 0, OPEN_EXISTING); }},
    {"CREATE_ALWAYS", [](auto& f, auto&) { return OpenAndClose(f, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS); }},
    {"DeleteFileA", [](auto& f, auto&) { return Outcome(DeleteFileA(f.c_str())); }},
    {"MoveFileExA away", [](auto& f, auto& o) { return Outcome(MoveFileExA(f.c_str(), o.c_str(), MOVEFILE_REPLACE_EXISTING)); }},
    {"MoveFileExA over it",
     [](auto& f, auto& o) { return Outcome(MoveFileExA(o.c_str(), f.c_str(), MOVEFILE_REPLACE_EXISTING)); }},
    {"ReplaceFileA", [](auto& f, auto& o) { return Outcome(ReplaceFileA(f.c_str(), o.c_str(), nullptr, 0, nullptr, nullptr)); }},
    {"fopen r", [](auto& f, auto&) {
       // `PathFopen` gives no Windows code, so any failure is reported as `ERROR_ACCESS_DENIED`.
       FILE* s = PathFopen(f.c_str(), "rb");
       if (!s) return ERROR_ACCESS_DENIED;
       std::fclose(s);
       return 0u;
     }},
    {"fopen r+", [](auto& f, auto&) {
       // `"r+b"` needs write access as well as read access.
       FILE* s = PathFopen(f.c_str(), "r+b");
       if (!s) return ERROR_ACCESS_DENIED;
       std::fclose(s);
       return 0u;
     }},
};
// This count of ten entries sizes every `expected` table.
constexpr size_t kCallCount = sizeof kFileCalls / sizeof kFileCalls[0];

// These short names keep each expectation row on one line.
constexpr DWORD SV = ERROR_SHARING_VIOLATION, AD = ERROR_ACCESS_DENIED;

// Each call made on a fresh file beside a handle that holds it; the file keeps
// its bytes whenever the call is refused.
TEST_F(Files, OpenHandlesShareTheFileAsTheirShareModesSay) {
  const DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // The access and share mode with which the file is held, plus one expected result per entry of
  // `kFileCalls`.
  struct Holder {
    const char* name;
    DWORD access, share;
    DWORD expected[kCallCount];  // in the order of kFileCalls
  } holders[] = {
      {"as fopen holds it", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
       {0, 0, SV, 0, SV, SV, SV, SV, 0, 0}},
      {"read, sharing nothing", GENERIC_READ, 0, {SV, SV, SV, SV, SV, SV, SV, SV, AD, AD}},
      {"read, sharing reading", GENERIC_READ, FILE_SHARE_READ, {0, SV, SV, SV, SV, SV, SV, SV, 0, AD}},
      {"write, sharing reading", GENERIC_WRITE, FILE_SHARE_READ, {0, SV, SV, SV, SV, SV, SV, SV, 0, AD}},
      {"read, sharing everything", GENERIC_READ, kAll, {0, 0, SV, 0, 0, 0, 0, 0, 0, 0}},
      {"delete only, sharing everything", DELETE, kAll, {SV, SV, SV, SV, 0, 0, 0, 0, AD, AD}},
      {"no access, sharing nothing", 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // `file` is the one held. `other` only serves as the source or target of moves and
  // `ReplaceFileA`.
  std::string file = (root / "held.txt").string(), other = (root / "other.txt").string();
  for (const Holder& holder : holders) {
    for (size_t i = 0; i < kCallCount; ++i) {
      // Both files are recreated before every call, because a call that succeeded may have
      // deleted, moved or emptied them.
      fs::remove(file);
      fs::remove(other);
      std::ofstream(file, std::ios::binary) << "held text";
      std::ofstream(other, std::ios::binary) << "other text";
      // The holder is opened before the call, so the call meets its access and share mode.
      // Example: "read, sharing reading" refuses "write open" with `SV` because the holder lacks
      // `FILE_SHARE_WRITE`.
      HANDLE held = CreateFileA(file.c_str(), holder.access, holder.share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE) << holder.name;
      DWORD seen = kFileCalls[i].call(file, other);
      EXPECT_EQ(seen, holder.expected[i]) << holder.name << ", " << kFileCalls[i].name;
      // Only refused calls are checked for untouched bytes. A successful `CREATE_ALWAYS` or move
      // legitimately changes them.
      if (seen != 0) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, "held text") << holder.name << ", " << kFileCalls[i].name << ": refused, untouched";
      }
      // The holder is closed before the next iteration's `fs::remove`.
      CloseHandle(held);
    }
  }
  // Once the holder is closed, nothing is held.
  EXPECT_EQ(OpenAndClose(file, GENERIC_READ, 0, OPEN_EXISTING), 0u);
  // This deletes the file left by the last iteration.
  EXPECT_EQ(Outcome(DeleteFileA(file.c_str())), 0u);
}

TEST_F(Files, AReadOnlyFileRefusesWhatWindowsRefuses) {
  std::string file = (root / "locked.txt").string(), other = (root / "other.txt").string();
  // Read opens and a move away succeed. Everything that writes, replaces or deletes the file gets
  // `AD`, and so does a move onto it.
  const DWORD expected[kCallCount] = {0, AD, 0, AD, AD, 0, AD, AD, 0, AD};
  for (size_t i = 0; i < kCallCount; ++i) {
    fs::remove(file);
    fs::remove(other);
    std::ofstream(file, std::ios::binary) << "kept";
    std::ofstream(other, std::ios::binary) << "other text";
    // No handle holds the file. Only its permission bits, read for everyone, decide each outcome.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    DWORD seen = kFileCalls[i].call(file, other);
    EXPECT_EQ(seen, expected[i]) << kFileCalls[i].name;
    if (seen != 0) {
      std::ifstream in(file, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(bytes, "kept") << kFileCalls[i].name;
    }
    std::error_code moved;  // after a move away there is no file to unlock
    // Owner write is added back so that the next `fs::remove` and `ofstream` work. The error_code
    // form does not throw when the file was moved away.
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::add, moved);
  }
}

}  // namespace
