// The INI file store: every call through the profile functions, numbers in
// "%d" and "%f", defaults read back through their text.
#include <cfloat>
#include <cmath>
#include <cstring>

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>
#include <runtime/runtime_strings.h>

#include "ini_file.h"
#include "store_test_support.h"

namespace {

using store_test::ReadFile;
using store_test::Take;
using store_test::WriteFile;

class IniFileTest : public store_test::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    file_ = Path("game.ini");
  }
  std::string file_;
};

// Each Set goes straight to the file with CRLF line ends. Integers print as %d and floats as %f,
// so six decimals turn 0.0000001 into 0.000000, which later reads back as 0.
TEST_F(IniFileTest, NumbersAreWrittenInFixedTexts) {
  INIFile store(file_.c_str());
  EXPECT_EQ(ReadFile(file_), "(missing)");  // opening touches nothing
  store.SetInt("n", "answer", 42);
  store.SetInt("n", "neg", -7);
  store.SetFloat("n", "half", 1.5f);
  store.SetFloat("n", "tiny", 0.0000001f);
  EXPECT_EQ(ReadFile(file_), "[n]\r\nanswer=42\r\nneg=-7\r\nhalf=1.500000\r\ntiny=0.000000\r\n");
  EXPECT_EQ(store.GetInt("n", "answer", 0), 42);
  EXPECT_EQ(store.GetInt("n", "neg", 0), -7);
  EXPECT_EQ(store.GetFloat("n", "half", 0), 1.5);
  EXPECT_EQ(store.GetFloat("n", "tiny", 9), 0.0);
}

// A missing key's default is printed the way a Set would print it and then read back. So the 1e-7
// default returns 0, while 2.5, INT32_MIN and -FLT_MAX come back exactly.
TEST_F(IniFileTest, DefaultsComeBackThroughTheirText) {
  INIFile store(file_.c_str());
  EXPECT_EQ(store.GetFloat("s", "missing", 0.0000001f), 0.0);
  EXPECT_EQ(store.GetFloat("s", "missing", 2.5f), 2.5);
  EXPECT_EQ(store.GetInt("s", "missing", INT32_MIN), INT32_MIN);
  EXPECT_EQ(static_cast<float>(store.GetFloat("s", "missing", -3.4e38f)), -3.4e38f);
  EXPECT_EQ(static_cast<float>(store.GetFloat("s", "missing", -FLT_MAX)), -FLT_MAX);
  // A null default reads as the empty text, not as null.
  EXPECT_EQ(Take(store.GetStr("s", "missing", nullptr)), "");
  EXPECT_EQ(Take(store.GetStr("s", "missing", "dflt")), "dflt");
  EXPECT_EQ(ReadFile(file_), "(missing)");  // reads never create the file
}

TEST_F(IniFileTest, ReadsTextsAsNumbers) {
  // Texts are read the atoi and atof way: leading blanks are skipped and reading stops at the
  // first character that cannot continue the number.
  WriteFile(file_, "[s]\nf=3.9\nb=   17\nw=abc\nm=12abc\nbig=1e39\n");
  INIFile store(file_.c_str());
  struct Case {
    const char* key;
    int32_t integer;
    double real;
  } cases[] = {{"f", 3, 3.9}, {"b", 17, 17.0}, {"w", 0, 0.0}, {"m", 12, 12.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(store.GetInt("s", c.key, 99), c.integer) << c.key;
    EXPECT_DOUBLE_EQ(store.GetFloat("s", c.key, 99), c.real) << c.key;
  }
  EXPECT_EQ(store.GetFloat("s", "big", 0), 1e39);  // the command narrows it
}

// Values read back are cut to 16383 characters, and the returned buffer is a runtime string the
// test frees itself.
TEST_F(IniFileTest, LongValuesAreCutTo16383Characters) {
  std::string longValue(20000, 'x');
  WriteFile(file_, "[s]\nk=" + longValue + "\n");
  INIFile store(file_.c_str());
  char* text = store.GetStr("s", "k", nullptr);
  EXPECT_EQ(std::strlen(text), 16383u);
  runtime::FreeRuntimeString(text);
}

// Nothing is cached between calls, so a write through one store is seen at once by a read through
// the other.
TEST_F(IniFileTest, TwoStoresOnOneFileSeeEachOthersWrites) {
  INIFile a(file_.c_str()), b(file_.c_str());
  a.SetStr("s", "k", "from a");
  EXPECT_EQ(Take(b.GetStr("s", "k", nullptr)), "from a");
  b.SetInt("s", "k", 5);
  EXPECT_EQ(a.GetInt("s", "k", 0), 5);
}

TEST_F(IniFileTest, NullsTakeTheProfileMeanings) {
  WriteFile(file_, "[one]\na=1\nb=2\n[two]\nc=3\n");
  INIFile store(file_.c_str());
  EXPECT_EQ(Take(store.GetStr(nullptr, "a", nullptr)), "one");  // the list of sections, first name
  EXPECT_EQ(Take(store.GetStr("one", nullptr, nullptr)), "a");  // the list of keys, first name
  // A null value deletes just that key and leaves the rest of the section.
  store.SetStr("one", "a", nullptr);
  EXPECT_EQ(ReadFile(file_), "[one]\nb=2\n[two]\nc=3\n");
  // A null key deletes the whole section, whatever value is given.
  store.SetStr("one", nullptr, "ignored");
  EXPECT_EQ(ReadFile(file_), "[two]\nc=3\n");
  store.SetStr(nullptr, "k", "v");
  EXPECT_EQ(ReadFile(file_), "[two]\nc=3\n");

  // A store with no file name keeps nothing: the Set is lost and the Get gives its default 4.
  INIFile unnamed(nullptr);
  unnamed.SetInt("s", "k", 1);
  EXPECT_EQ(unnamed.GetInt("s", "k", 4), 4);
}

// Sets that cannot reach the file are dropped without an error; reads then see the default or the
// old text.
TEST_F(IniFileTest, UnwritableFilesAreNotAnError) {
  std::string missingFolder = Path("no/such/folder.ini");
  INIFile store(missingFolder.c_str());
  store.SetInt("s", "k", 1);
  EXPECT_EQ(store.GetInt("s", "k", 8), 8);

  WriteFile(file_, "[s]\nk=old\n");
  chmod(file_.c_str(), 0444);
  INIFile readOnly(file_.c_str());
  readOnly.SetStr("s", "k", "new");
  EXPECT_EQ(Take(readOnly.GetStr("s", "k", nullptr)), "old");
  EXPECT_EQ(ReadFile(file_), "[s]\nk=old\n");
}

TEST_F(IniFileTest, APipeOrADeviceReadsAsMissingAndIsNotWritten) {
  std::string pipe = Path("pipe.ini");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  // A pipe and /dev/zero both read as if the file were missing, so every default comes back.
  for (const char* path : {pipe.c_str(), "/dev/zero"}) {
    INIFile store(path);
    EXPECT_EQ(Take(store.GetStr("s", "k", "dflt")), "dflt") << path;
    EXPECT_EQ(store.GetInt("s", "k", 3), 3) << path;
  }
  // Writing through a temporary store must leave the pipe a pipe, not turn it into a regular file.
  INIFile(pipe.c_str()).SetStr("s", "k", "v");
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// The store holds its name as a runtime string: one more live string while it exists, released
// exactly once when it goes.
TEST_F(IniFileTest, FileNameIsARuntimeStringFreedOnce) {
  runtime::ResetStringCounters();
  size_t live = runtime::StringStats().live;
  {
    INIFile store(file_.c_str());
    ASSERT_TRUE(runtime::IsLiveString(store.FileName()));
    EXPECT_EQ(runtime::StringStats().live, live + 1);
  }
  EXPECT_EQ(runtime::StringStats().live, live);
  EXPECT_EQ(runtime::StringStats().frees, 1u);
}

}  // namespace
