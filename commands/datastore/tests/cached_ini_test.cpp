// The cached INI store: its reading of a file, its sorted rewrite, and a write
// that never leaves a half-written file.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>
#include <runtime/runtime_strings.h>

#include "cached_ini_file.h"
#include "store_test_support.h"
#include "whole_file_replace.h"

namespace {

using store_test::ReadFile;
using store_test::Take;
using store_test::WriteFile;

class CachedIniTest : public store_test::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    file_ = Path("cache.ini");
  }
  // Opens the file as given, closes the store, and returns what it wrote.
  std::string Rewrite(const std::string& before) {
    WriteFile(file_, before);
    { CachedINIFile store(file_.c_str(), true); }
    return ReadFile(file_);
  }
  size_t FilesInFolder() const {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) n += entry.is_regular_file();
    return n;
  }
  std::string file_;
};

TEST_F(CachedIniTest, TheExampleIsWrittenByteForByte) {
  {
    CachedINIFile store(file_.c_str(), true);
    store.SetStr("", "top", "1");
    store.SetStr("Player", "Name", "Bob");
    store.SetInt("Player", "score", 250);
    store.SetFloat("Sound", "Volume", 0.5f);
  }
  EXPECT_EQ(ReadFile(file_), "top=1\n\n[player]\nname=Bob\nscore=250\n\n[sound]\nvolume=0.5\n\n");
}

TEST_F(CachedIniTest, OpeningAndClosingNormalisesTheFile) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"sorted, lower-cased, comments become entries",
       "; note\n[Zeta]\nB=2\nA=One\n[alpha]\nX=y\n",
       "; note=\n\n[alpha]\nx=y\n\n[zeta]\na=One\nb=2\n\n"},
      {"last line without a line feed", "[s]\nk=v", "[s]\nk=v\n\n"},
      {"blank-only lines are skipped", "[s]\na=1\n \t \n\t b=2\n", "[s]\na=1\nb=2\n\n"},
      {"blanks around = belong to key and value", "[s]\nkey = value\n", "[s]\nkey = value\n\n"},
      {"a line without = is a key with an empty value", "[s]\nlonely\n", "[s]\nlonely=\n\n"},
      {"entries before any header, no header written", "b=2\na=1\n", "a=1\nb=2\n\n"},
      {"header without ] and text after ]", "[Sec\nk=1\n[a]b\nj=2\n", "[a]\nj=2\n\n[sec]\nk=1\n\n"},
      {"sections merge, later keys replace", "[Player]\nk=1\n[PLAYER]\nK=2\nj=3\n", "[player]\nj=3\nk=2\n\n"},
      {"a prefix section sorts first", "[abc]\nk=1\n[ab]\nk=2\n", "[ab]\nk=2\n\n[abc]\nk=1\n\n"},
      {"header names are not trimmed", "[ s ]\nk=1\n", "[ s ]\nk=1\n\n"},
      {"CRLF line ends read as on Windows", "[s]\r\nk=v\r\n\r\nj=w\r\n", "[s]\nj=w\nk=v\n\n"},
      {"a NUL byte drops the rest of its line", std::string("[s]\nk=ab\0cd\nj=1\n", 16), "[s]\nj=1\nk=ab\n\n"},
      {"a NUL byte keeps the next line's key", std::string("a=1\0x\nb=2\n", 10), "a=1\nb=2\n\n"},
      {"a NUL byte before a CR LF", std::string("[s]\nk=v\0\r\nj=1\r\n", 15), "[s]\nj=1\nk=v\n\n"},
      {"a NUL byte at the start of a line", std::string("[s]\n\0k=v\nj=1\n", 13), "[s]\nj=1\n\n"},
      {"a NUL byte in a header", std::string("[s\0]x\nk=1\n", 10), "[s]\nk=1\n\n"},
      {"an empty header names the empty section", "[]\nk=1\n[s]\nj=2\n", "k=1\n\n[s]\nj=2\n\n"},
      {"bytes above 0x7F keep their case", "[\xC9]\nK=1\n", "[\xC9]\nk=1\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rewrite(c.before), c.after) << c.name;
}

TEST_F(CachedIniTest, LongLinesAreReadWhole) {
  std::string value(5000, 'v');
  EXPECT_EQ(Rewrite("[s]\nk=" + value + "\n"), "[s]\nk=" + value + "\n\n");
  // A CRLF whose carriage return ends one 1023-byte piece.
  std::string edge = "k=" + std::string(1020, 'x');
  EXPECT_EQ(Rewrite(edge + "\r\n"), edge + "\n\n");
}

// Every entry with its text form, so two stores can be compared whole.
std::map<std::string, std::string> Contents(const MemoryStore& store) {
  std::map<std::string, std::string> contents;
  for (const auto& [composite, value] : store.Entries()) contents[composite] = ValueText(value);
  return contents;
}

TEST_F(CachedIniTest, SetsThatTheFileCouldNotGiveBackAreRefused) {
  struct Names {
    const char* section;
    const char* key;
  } refusedNames[] = {
      {"s", "[hdr"},  // would be a header swallowing later keys
      {"s", "a=b"},   // would read back as key a
      {"s", "nl\nkey"},
      {"s", " lead"},  // the blank would be trimmed
      {"s", "\tlead"},
      {"s", "\rlead"},
      {"a]b", "k"},  // the header would end early
      {"a\nb", "k"},
      {"", "[x"},
  };
  const char* refusedValues[] = {
      "a\n[evil]\nadmin=1",  // would add a section
      "ends in CR\r",        // the CR would go with the line end
  };
  WriteFile(file_, "[s]\nkept=1\n");
  {
    CachedINIFile store(file_.c_str(), true);
    for (const Names& c : refusedNames) {
      store.SetStr(c.section, c.key, "1");
      store.SetInt(c.section, c.key, 5);
      store.SetFloat(c.section, c.key, 0.5f);
      // A missing key still reads as its default, which is not kept.
      EXPECT_EQ(Take(store.GetStr(c.section, c.key, "dflt")), "dflt") << c.key;
      EXPECT_EQ(store.GetInt(c.section, c.key, 7), 7) << c.key;
      EXPECT_EQ(static_cast<float>(store.GetFloat(c.section, c.key, 2.5f)), 2.5f) << c.key;
      EXPECT_EQ(store.Entries().size(), 1u) << c.section << "/" << c.key;
    }
    for (const char* value : refusedValues) {
      store.SetStr("s", "k", value);
      store.SetStr("s", "kept", value);
      EXPECT_EQ(store.Entries().size(), 1u) << value;
      EXPECT_EQ(Take(store.GetStr("s", "kept", nullptr)), "1") << value;
    }
  }
  EXPECT_EQ(ReadFile(file_), "[s]\nkept=1\n\n");
}

TEST_F(CachedIniTest, OddNamesAndValuesThatTheFileCanHoldAreKept) {
  {
    CachedINIFile store(file_.c_str(), true);
    store.SetStr("s", ";comment-like", "1");
    store.SetStr("s", "cr\rinside", "a\rb");
    store.SetStr("s", "trailing ", "value ");
    store.SetStr("[odd", "k", "[v]");
    store.SetStr("a\x01[b", "k", "sep");  // the separator byte within a section name
    store.SetStr("s", "x\x01y", "2");     // and within a key
    store.SetFloat("s", "f", 0.1f);
  }
  CachedINIFile back(file_.c_str(), false);
  EXPECT_EQ(Take(back.GetStr("s", ";comment-like", nullptr)), "1");
  EXPECT_EQ(Take(back.GetStr("s", "cr\rinside", nullptr)), "a\rb");
  EXPECT_EQ(Take(back.GetStr("s", "trailing ", nullptr)), "value ");
  EXPECT_EQ(Take(back.GetStr("[odd", "k", nullptr)), "[v]");
  EXPECT_EQ(Take(back.GetStr("a\x01[b", "k", nullptr)), "sep");
  EXPECT_EQ(Take(back.GetStr("s", "x\x01y", nullptr)), "2");
  // A float comes back as its text, which reads as the same float.
  EXPECT_EQ(Take(back.GetStr("s", "f", nullptr)), "0.10000000149");
  EXPECT_EQ(static_cast<float>(back.GetFloat("s", "f", 0)), 0.1f);
  EXPECT_EQ(back.Entries().size(), 7u);
}

// Whatever a file holds, what the store loads is what its write gives back:
// loading the written file yields the same entries and the same text again.
TEST_F(CachedIniTest, WhatIsLoadedSurvivesAWriteAndAReload) {
  const std::string files[] = {
      "[s]\nk=v\r",                              // a last line ending in CR
      "[s]\nk=v\r\r\nj=w\r\n",                   // CR CR LF
      "\r\r\n[s\r\r\nkey only\r\r\n",            // headers and keys before such line ends
      std::string("[a\0x\n\x01[b]\nk=v\nj=w\n", 18),  // a NUL drops the rest of its line only: key 0x01, [b]
      "[a\x01[b]\nk=v\nj=w\n[c]\nz=1\n",
      "[a\x01 b]\nk=v\n",
      "[a\x01" "b=c]\nk=v\n",
      "[\x01]\n\x01=1\nk=2\n",
      "k\x01[x=1\n[s]\nk\x01=v\n",
      "[a]\nb\x01k=1\n[a\x01" "b]\nk=2\n",          // two spellings of one entry
  };
  for (const std::string& text : files) {
    WriteFile(file_, text);
    CachedINIFile first(file_.c_str(), false);
    first.Flush();
    std::string written = ReadFile(file_);
    CachedINIFile second(file_.c_str(), false);
    EXPECT_EQ(Contents(second), Contents(first)) << written;
    EXPECT_EQ(CachedIniText(second), written);
    EXPECT_EQ(written.find('\r'), std::string::npos) << written;
  }
}

TEST_F(CachedIniTest, LoadedCarriageReturnsAndSeparatorsAreSettled) {
  EXPECT_EQ(Rewrite("[s]\nk=v\r"), "[s]\nk=v\n\n");
  EXPECT_EQ(Rewrite("[s]\nk=v\r\r\n"), "[s]\nk=v\n\n");
  // Section a, 0x01, [b keeps its keys together under its own header.
  EXPECT_EQ(Rewrite("[a\x01[b]\nk=v\nj=w\n"), "[a\x01[b]\nj=w\nk=v\n\n");
  EXPECT_EQ(Rewrite("[a\x01" "b=c]\nk=v\n"), "[a\x01" "b=c]\nk=v\n\n");
  // Where the first split fits, the text is the one it always was.
  EXPECT_EQ(Rewrite("[a\x01" "b]\nk=v\n"), "[a]\nb\x01k=v\n\n");
}

TEST_F(CachedIniTest, ADeviceOrAPipeIsNotRead) {
  CachedINIFile zero("/dev/zero", false);
  EXPECT_TRUE(zero.Entries().empty());

  std::string pipe = Path("pipe.ini");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  {
    CachedINIFile store(pipe.c_str(), true);
    EXPECT_TRUE(store.Entries().empty());
    store.SetStr("s", "k", "v");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << "nor written";
  EXPECT_EQ(FilesInFolder(), 0u);
}

TEST_F(CachedIniTest, MissingFileGivesAnEmptyStoreThatWritesOneLineFeed) {
  {
    CachedINIFile store(file_.c_str(), true);
    EXPECT_TRUE(store.Entries().empty());
  }
  EXPECT_EQ(ReadFile(file_), "\n");
}

TEST_F(CachedIniTest, FileIsTouchedOnlyAtOpenFlushAndDestruction) {
  WriteFile(file_, "[s]\nk=1\n");
  CachedINIFile store(file_.c_str(), true);
  store.SetStr("s", "k", "2");
  EXPECT_EQ(ReadFile(file_), "[s]\nk=1\n");
  store.Flush();
  EXPECT_EQ(ReadFile(file_), "[s]\nk=2\n\n");
  WriteFile(file_, "changed elsewhere\n");
  EXPECT_EQ(Take(store.GetStr("s", "k", nullptr)), "2");
  store.Flush();
  store.Flush();
  EXPECT_EQ(ReadFile(file_), "[s]\nk=2\n\n");

  // Without write-back a changed store leaves the file alone when it goes.
  {
    CachedINIFile noWriteBack(file_.c_str(), false);
    noWriteBack.SetStr("s", "k", "3");
  }
  EXPECT_EQ(ReadFile(file_), "[s]\nk=2\n\n");
}

TEST_F(CachedIniTest, TwoStoresOnOneFileLastWriterWins) {
  WriteFile(file_, "[s]\nk=old\n");
  auto first = std::make_unique<CachedINIFile>(file_.c_str(), true);
  first->SetStr("s", "k", "first");
  auto second = std::make_unique<CachedINIFile>(file_.c_str(), true);  // reads the older file
  first.reset();
  EXPECT_EQ(ReadFile(file_), "[s]\nk=first\n\n");
  second.reset();
  EXPECT_EQ(ReadFile(file_), "[s]\nk=old\n\n");
}

TEST_F(CachedIniTest, UnwritableTargetsKeepTheirFileAndTheStoreItsContents) {
  WriteFile(file_, "[s]\nk=old\n");
  chmod(file_.c_str(), 0444);
  {
    CachedINIFile store(file_.c_str(), true);
    store.SetStr("s", "k", "new");
    store.Flush();
    EXPECT_EQ(Take(store.GetStr("s", "k", nullptr)), "new");
  }
  EXPECT_EQ(ReadFile(file_), "[s]\nk=old\n");
  chmod(file_.c_str(), 0644);

  std::string missing = Path("no/folder/x.ini");
  { CachedINIFile store(missing.c_str(), true); store.SetStr("s", "k", "v"); }
  EXPECT_EQ(ReadFile(missing), "(missing)");

  std::string folder = Path("sub");
  std::filesystem::create_directory(folder);
  { CachedINIFile store(folder.c_str(), true); }
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file left beside them
}

TEST_F(CachedIniTest, NullFileNameGivesAStoreWithoutAFile) {
  runtime::ResetStringCounters();
  {
    CachedINIFile store(nullptr, true);
    store.SetInt("s", "k", 1);
    store.Flush();
    EXPECT_EQ(store.GetInt("s", "k", 0), 1);
  }
  EXPECT_EQ(FilesInFolder(), 0u);
  EXPECT_EQ(runtime::StringStats().nullFrees, 0u);
}

TEST_F(CachedIniTest, FileNameIsFreedAfterTheWrite) {
  runtime::ResetStringCounters();
  size_t live = runtime::StringStats().live;
  {
    CachedINIFile store(file_.c_str(), true);
    EXPECT_TRUE(runtime::IsLiveString(store.FileName()));
  }
  EXPECT_EQ(ReadFile(file_), "\n");
  EXPECT_EQ(runtime::StringStats().live, live);
  EXPECT_EQ(runtime::StringStats().frees, 1u);
}

// A disk that fills after some bytes: the write fails midway.
BOOL FailingWriter(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  DWORD half = toWrite / 2;
  ::WriteFile(file, buffer, half, written, overlapped);
  return FALSE;
}

BOOL ShortWriter(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  return ::WriteFile(file, buffer, toWrite > 1 ? toWrite - 1 : 0, written, overlapped);
}

TEST_F(CachedIniTest, AFailedWriteKeepsTheOldFileWhole) {
  WriteFile(file_, "[s]\nk=old\n");
  for (auto writer : {&FailingWriter, &ShortWriter}) {
    FileSaveCalls calls;
    calls.write = writer;
    EXPECT_FALSE(ReplaceFileWhole(file_.c_str(), "[s]\nk=new and longer\n\n", calls));
    EXPECT_EQ(ReadFile(file_), "[s]\nk=old\n");
    EXPECT_EQ(FilesInFolder(), 1u);
  }
  EXPECT_TRUE(ReplaceFileWhole(file_.c_str(), "[s]\nk=new\n\n"));
  EXPECT_EQ(ReadFile(file_), "[s]\nk=new\n\n");
  EXPECT_EQ(FilesInFolder(), 1u);
}

// The names beside the file are the save's own: what a save that ended
// midway left there goes, except a name another save holds now.
TEST_F(CachedIniTest, LeftoversOfAnEndedSaveGoAndASaveInProgressKeepsItsName) {
  WriteFile(file_, "old\n");
  WriteFile(file_ + ".~0", "half a te");
  EXPECT_TRUE(ReplaceFileWhole(file_.c_str(), "x\n"));
  EXPECT_EQ(ReadFile(file_), "x\n");
  EXPECT_EQ(FilesInFolder(), 1u);

  std::string other = file_ + ".~0";
  HANDLE inProgress = CreateFileA(other.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(inProgress, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(ReplaceFileWhole(file_.c_str(), "y\n"));
  EXPECT_EQ(ReadFile(file_), "y\n");
  EXPECT_EQ(ReadFile(other), "");
  CloseHandle(inProgress);
  EXPECT_EQ(FilesInFolder(), 2u);
}

TEST_F(CachedIniTest, AWriteKeepsTheFilesPermissionsAndItsLink) {
  namespace fs = std::filesystem;
  WriteFile(file_, "[s]\nk=old\n");
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(ReplaceFileWhole(file_.c_str(), "[s]\nk=new\n\n"));
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
      << "a save file readable only by its owner stays so";

  std::string link = Path("link.ini");
  fs::create_symlink(file_, link);
  EXPECT_TRUE(ReplaceFileWhole(link.c_str(), "[s]\nk=through the link\n\n"));
  EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
  EXPECT_EQ(ReadFile(file_), "[s]\nk=through the link\n\n");
}

}  // namespace
