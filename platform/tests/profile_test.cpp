// The profile functions as programs rely on them: lookups, listings, and
// writes that change only the lines they must.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <scratch_folder.h>
#include <platform_paths.h>
#include <windows.h>

namespace {

// Each test uses `test.ini` inside its own scratch folder.
class ProfileTest : public ::testing::Test {
 protected:
  // `SetUp` runs after `scratch_` is constructed, so `Folder()` is valid here.
  void SetUp() override {
    dir_ = scratch_.Folder().string();
    file_ = dir_ + "/test.ini";
  }

  void Write(const std::string& bytes, const std::string& path = "") {
    std::ofstream(path.empty() ? file_ : path, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& path = "") {
    std::ifstream in(path.empty() ? file_ : path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The buffer is prefilled with 0x7f so that bytes the call did not write cannot pass as results.
  // Only the first n characters, n being the returned count, are kept.
  std::string Get(const char* section, const char* key, const char* def = "", DWORD size = 256,
                  DWORD* result = nullptr) {
    std::string buffer(size, '\x7f');
    DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, file_.c_str());
    if (result) *result = n;
    return buffer.substr(0, n);
  }
  BOOL Set(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, file_.c_str());
  }

  ScratchFolder scratch_{"orvek-profile"};
  std::string dir_, file_;
};

TEST_F(ProfileTest, ReadsValuesTheWindowsWay) {
  // The line ends mix CR LF, a bare LF and a lone CR after "single='x'", and each of them must end
  // its line.
  Write("; leading comment\r\n"
        "[ Player ]\r\n"
        "  Name  =  Bob  \r\n"
        "quoted=\"  spaced  \"\n"
        "single='x'\r"
        "mixed=\"x'\n"
        "   ; Hidden=1\n"
        "empty=\n"
        "noequals\n"
        "[Other]\n"
        "Name=Alice");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"player", "name", "Bob"},          {"PLAYER", "NAME", "Bob"},  {" Player ", " Name ", "Bob"},
      {"player", "quoted", "  spaced  "}, {"player", "single", "x"},  {"player", "mixed", "\"x'"},
      {"player", "empty", ""},            {"other", "name", "Alice"}, {"player", "; Hidden", "dflt"},
      {"player", "noequals", "dflt"},     {"missing", "name", "dflt"},
  };
  // Names match without regard to case or surrounding blanks. One pair of like quotes is stripped,
  // while mixed quotes stay. A ';' line counts as a comment even after blanks, and a line without
  // '=' is no key.
  for (const Case& c : cases)
    EXPECT_EQ(Get(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileTest, DefaultsAndTruncation) {
  DWORD n = 0;
  // A null default gives an empty string and a count of 0.
  EXPECT_EQ(Get("s", "k", nullptr, 16, &n), "");
  EXPECT_EQ(n, 0u);
  // Trailing spaces and tabs of a default are dropped: "abc  \t " gives "abc".
  EXPECT_EQ(Get("s", "k", "abc  \t "), "abc");
  EXPECT_EQ(Get("s", "k", "  lead"), "  lead");  // only trailing blanks of a default go

  Write("[s]\nk=0123456789\n");
  // A 5-byte buffer holds 4 characters plus the terminator, so the count is size − 1 = 4. With 11
  // bytes all 10 characters fit.
  EXPECT_EQ(Get("s", "k", "", 5, &n), "0123");
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(Get("s", "k", "", 11, &n), "0123456789");
  EXPECT_EQ(n, 10u);
  char one[1] = {'x'};
  // A 1-byte buffer gets only the terminator, and the count is 0.
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", one, 1, file_.c_str()), 0u);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", nullptr, 10, file_.c_str()), 0u);
}

TEST_F(ProfileTest, ListsSectionAndKeyNames) {
  // "[One]" and "[ONE]" are one section. It is listed once under its first spelling, with the keys
  // merged, and "b" is not listed again after "B".
  Write("[One]\na=1\nB=2\n[two]\nc=3\n[ONE]\nb=4\nd=5\n");
  DWORD n = 0;
  // A null section lists every section, each followed by a NUL. The count of 8 leaves out the
  // final extra NUL.
  EXPECT_EQ(Get(nullptr, nullptr, "", 256, &n), std::string("One\0two\0", 8));
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(Get("one", nullptr, "", 256, &n), std::string("a\0B\0d\0", 6));
  std::string buffer(16, 'x');
  GetPrivateProfileStringA("one", nullptr, "", buffer.data(), 16, file_.c_str());
  EXPECT_EQ(buffer[6], '\0');  // the double NUL at the end

  // Too small: cut, ends in two NULs, and gives size - 2.
  EXPECT_EQ(Get(nullptr, nullptr, "", 6, &n), std::string("One\0", 4));
  // "One\0" fits in 6 bytes but "two\0" would not. The list is cut there and closed with two NULs,
  // and the count is 6 − 2 = 4.
  EXPECT_EQ(n, 4u);
  // A listing of a missing section ignores the default and returns nothing.
  EXPECT_EQ(Get("missing", nullptr, "dflt", 256, &n), "");
  EXPECT_EQ(n, 0u);
}

TEST_F(ProfileTest, WritesNewSectionsAndKeysWithCrlf) {
  EXPECT_TRUE(Set("Player", "Name", "Bob"));
  // A new file gets its section and key with CR LF line ends.
  EXPECT_EQ(Read(), "[Player]\r\nName=Bob\r\n");
  EXPECT_TRUE(Set("Player", "Score", "10"));
  EXPECT_TRUE(Set("Sound", "Volume", "5"));
  EXPECT_TRUE(Set("player", "Lives", "3"));
  // "player" matches the existing "[Player]", so Lives goes there under the original spelling.
  // Sound starts a new section at the end.
  EXPECT_EQ(Read(), "[Player]\r\nName=Bob\r\nScore=10\r\nLives=3\r\n[Sound]\r\nVolume=5\r\n");
  EXPECT_EQ(Get("PLAYER", "lives"), "3");
}

TEST_F(ProfileTest, KeepsUntouchedLinesByteForByte) {
  const std::string before =
      "; keep me\n[A]\n  x = 1   \r\ny=2\n\n; about B\n[B]\r\nz=3";
  Write(before);
  EXPECT_TRUE(Set("a", "X", "new"));
  // Only the changed line is rewritten. Its leading blanks and "x = " stay, the trailing blanks go
  // with the old value, and its CR LF is kept.
  EXPECT_EQ(Read(), "; keep me\n[A]\n  x = new\r\ny=2\n\n; about B\n[B]\r\nz=3");
  EXPECT_TRUE(Set("A", "w", "4"));  // after the last key, before the blank line and comment
  // The new key goes right after the section's last key, ending in CR LF, ahead of the blank line
  // and the comment.
  EXPECT_EQ(Read(), "; keep me\n[A]\n  x = new\r\ny=2\nw=4\r\n\n; about B\n[B]\r\nz=3");
  EXPECT_TRUE(Set("B", "q", "5"));  // the last line had no line break
  // The file's last line had no break, so a CR LF is added before the new key.
  EXPECT_EQ(Read(), "; keep me\n[A]\n  x = new\r\ny=2\nw=4\r\n\n; about B\n[B]\r\nz=3\r\nq=5\r\n");
}

TEST_F(ProfileTest, NullValueDeletesKeyAndNullKeyDeletesSection) {
  Write("[A]\nx=1\ny=2\n[B]\nz=3\n[a]\nx=9\n");
  EXPECT_TRUE(Set("a", "x", nullptr));
  // Both spellings of the section lose their "x". The "[a]" header stays even though the section
  // is now empty.
  EXPECT_EQ(Read(), "[A]\ny=2\n[B]\nz=3\n[a]\n");
  EXPECT_EQ(Get("A", "x", "gone"), "gone");
  EXPECT_TRUE(Set("A", nullptr, nullptr));
  // A null key removes every spelling of the section: headers and keys of both "[A]" and "[a]".
  EXPECT_EQ(Read(), "[B]\nz=3\n");
  EXPECT_TRUE(Set("missing", nullptr, nullptr));  // nothing to delete
  EXPECT_EQ(Read(), "[B]\nz=3\n");
  // A null section is refused, and the file is not touched.
  EXPECT_FALSE(Set(nullptr, "k", "v"));
  EXPECT_EQ(Read(), "[B]\nz=3\n");
}

// Windows writes what it is given, even a text that reads back as something
// else; refusing such texts is the INI store's own rule.
TEST_F(ProfileTest, WritesTextsAsGivenEvenWhereTheyWouldNotReadBack) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    const char* file;  // afterwards
  } cases[] = {
      {"A", "x", "1\r\n[Evil]", "[A]\nx=1\r\n[Evil]\n"},
      {"A", "k=v", "1", "[A]\nx=1\nk=v=1\r\n"},
      {"A", ";c", "1", "[A]\nx=1\n;c=1\r\n"},
      {"A]", "x", "1", "[A]\nx=1\n[A]]\r\nx=1\r\n"},
  };
  // Each case starts from the same two-line file, and the text lands on disk exactly as given.
  for (const Case& c : cases) {
    Write("[A]\nx=1\n");
    EXPECT_TRUE(Set(c.section, c.key, c.value)) << c.key;
    EXPECT_EQ(Read(), c.file) << c.key;
  }
  // The first case read back: the value was cut and a section appeared.
  Write("[A]\nx=1\r\n[Evil]\n");
  // Read back, "x" is only "1", and "[Evil]" has become a section of its own.
  EXPECT_EQ(Get("A", "x"), "1");
}

TEST_F(ProfileTest, FileNameWithoutFolderMeansWindowsDirectory) {
  // The process id keeps the name apart from other runs that write to the same Windows directory.
  std::string name = "orvek-profile-" + std::to_string(getpid()) + ".ini";
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "v", name.c_str()));
  // A bare file name resolves inside `platform::WindowsDirectory()`.
  std::string inWindows = platform::WindowsDirectory() + "/" + name;
  EXPECT_EQ(Read(inWindows), "[s]\r\nk=v\r\n");
  char buffer[8];
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", buffer, sizeof buffer, name.c_str()), 1u);
  EXPECT_STREQ(buffer, "v");
  std::remove(inWindows.c_str());
}

TEST_F(ProfileTest, MissingFolderReadOnlyFileAndNullNames) {
  std::string missing = dir_ + "/no/such/folder/x.ini";
  // The write fails when the folder is missing. The read falls back to the default, whose length 1
  // is the count.
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", missing.c_str()));
  char buffer[8] = "x";
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "d", buffer, sizeof buffer, missing.c_str()), 1u);
  EXPECT_STREQ(buffer, "d");

  Write("[s]\nk=old\n");
  // With mode 0444 the write is refused and the old bytes stay. The mode is set back to 0644
  // afterwards.
  chmod(file_.c_str(), 0444);
  EXPECT_FALSE(Set("s", "k", "new"));
  EXPECT_EQ(Read(), "[s]\nk=old\n");
  chmod(file_.c_str(), 0644);

  // A null file name refuses the write, and the read gives the default "d".
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", nullptr));
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "d", buffer, sizeof buffer, nullptr), 1u);
  // With the section, key and value all null, the call reports success.
  EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, file_.c_str()));
}

TEST_F(ProfileTest, RewriteKeepsModeAndLeavesNoTemporaryFile) {
  Write("[s]\nk=1\n");
  chmod(file_.c_str(), 0640);
  EXPECT_TRUE(Set("s", "k", "2"));
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // `ls -A` also lists dot files, so a leftover temporary file would show up beside "test.ini".
  FILE* ls = popen(("ls -A '" + dir_ + "'").c_str(), "r");
  char names[256] = {};
  size_t got = fread(names, 1, sizeof names - 1, ls);
  pclose(ls);
  EXPECT_EQ(std::string(names, got), "test.ini\n");
}

// The profile functions open the file sharing reading and writing: a handle
// that does not share what they ask refuses them, and the file is untouched.
TEST_F(ProfileTest, AFileHeldByAnotherHandleIsReadAndWrittenAsItsShareModeAllows) {
  struct Case {
    const char* name;
    DWORD access, share;
    bool reads, writes;
  } cases[] = {
      {"held as fopen holds it", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true, true},
      {"held sharing reading", GENERIC_READ, FILE_SHARE_READ, true, false},
      {"held sharing nothing", GENERIC_READ, 0, false, false},
  };
  for (const Case& c : cases) {
    Write("[s]\nk=old\n");
    HANDLE holder = CreateFileA(file_.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << c.name;
    // A read that the holder's share mode refuses returns the default.
    EXPECT_EQ(Get("s", "k", "default"), c.reads ? "old" : "default") << c.name;
    EXPECT_EQ(Set("s", "k", "new") != FALSE, c.writes) << c.name;
    CloseHandle(holder);
    // The holder is closed first. The bytes on disk then show whether the write really happened.
    EXPECT_EQ(Read(), c.writes ? "[s]\nk=new\n" : "[s]\nk=old\n") << c.name;
  }
}

}  // namespace
