// Dunmarel.dll through the runtime stand-in: its table and exports, every
// command called by its letters, the order of opening and closing, unload.
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>
#include <host/lifecycle.h>
#include <platform_testing.h>
#include <runtime/plugin.h>
#include <runtime/runtime_strings.h>

#include "store_test_support.h"

namespace {

using runtime::Argument;
using store_test::ReadFile;
using store_test::WriteFile;

// The plugin is loaded from the build's binary folder under this fixed name for every test.
const std::string kDunmarel = std::string(ORVEK_BIN_DIR) + "/Dunmarel.dll";

// Each test gets a freshly loaded plugin with reset string counters. TearDown then requires that
// unloading has balanced every runtime string made since the reset, with no double or foreign
// frees.
class DunmarelTest : public store_test::ScratchFolder {
 protected:
  // The live count is taken before Load, so strings the plugin makes while loading or running must
  // all be gone by the time TearDown has reset the plugin.
  void SetUp() override {
    ScratchFolder::SetUp();
    runtime::ResetStringCounters();
    liveBefore_ = runtime::StringStats().live;
    Load();
  }
  void TearDown() override {
    // The plugin is destroyed before the counters are read, so strings freed during unload, such
    // as stored file names, are no longer counted as live.
    plugin_.reset();
    runtime::StringAllocatorStats s = runtime::StringStats();
    EXPECT_EQ(s.live, liveBefore_) << "runtime strings left behind";
    EXPECT_EQ(s.doubleFrees, 0u);
    EXPECT_EQ(s.foreignFrees, 0u);
    ScratchFolder::TearDown();
  }
  void Load() {
    plugin_ = std::make_unique<runtime::Plugin>();
    std::string error;
    ASSERT_TRUE(plugin_->Load(kDunmarel, &error)) << error;
  }
  void Unload() { plugin_->Unload(); }

  // Letters give the argument kinds the helpers use: L for Int, S for Text and F for Float. A name
  // and letters pair with no entry records a failure and returns a value-initialised CallResult
  // rather than calling through a missing entry.
  runtime::CallResult Call(const char* name, const char* letters, std::vector<Argument> args) {
    const runtime::CommandEntry* entry = plugin_->Find(name, letters);
    EXPECT_NE(entry, nullptr) << name << " " << letters;
    if (!entry) return {};
    return plugin_->Call(*entry, args);
  }
  // T keeps the path's characters owned by the fixture, so the pointer stays valid for the rest of
  // the test after the caller's string is gone.
  void OpenIni(int32_t id, const std::string& file) { Call("OPEN INI STORE", "LS", {I(id), T(file)}); }
  void OpenCached(int32_t id, const std::string& file) { Call("OPEN CACHED INI STORE", "LS", {I(id), T(file)}); }
  void OpenMemory(int32_t id) { Call("OPEN MEMORY STORE", "L", {I(id)}); }
  void OpenFrom(int32_t id, int32_t source) { Call("OPEN MEMORY STORE FROM", "LL", {I(id), I(source)}); }
  // String literals are passed straight to Argument::Text because they already outlive the test.
  void SetStr(int32_t id, const char* s, const char* k, const char* v) {
    Call("SET STORE", "LSSS", {I(id), Argument::Text(s), Argument::Text(k), Argument::Text(v)});
  }
  void SetInt(int32_t id, const char* s, const char* k, int32_t v) {
    Call("SET STORE", "LSSL", {I(id), Argument::Text(s), Argument::Text(k), I(v)});
  }
  void SetFloat(int32_t id, const char* s, const char* k, float v) {
    Call("SET STORE", "LSSF", {I(id), Argument::Text(s), Argument::Text(k), Argument::Float(v)});
  }
  // The text of GET STORE$, or "(null)"; the runtime keeps the string until
  // the next string command frees it.
  std::string GetStr(int32_t id, const char* s, const char* k) {
    // Mapping null to "(null)" lets tests tell a missing result from an empty one, for example
    // "(null)" against "".
    char* text = Call("GET STORE$", "LSS", {I(id), Argument::Text(s), Argument::Text(k)}).text;
    return text ? text : "(null)";
  }
  std::string GetStrDef(int32_t id, const char* s, const char* k, const char* d) {
    char* text = Call("GET STORE$", "LSSS", {I(id), Argument::Text(s), Argument::Text(k), Argument::Text(d)}).text;
    return text ? text : "(null)";
  }
  int32_t GetInt(int32_t id, const char* s, const char* k) {
    return Call("GET STORE INTEGER", "LSS", {I(id), Argument::Text(s), Argument::Text(k)}).integer;
  }
  int32_t GetIntDef(int32_t id, const char* s, const char* k, int32_t d) {
    return Call("GET STORE INTEGER", "LSSL", {I(id), Argument::Text(s), Argument::Text(k), I(d)}).integer;
  }
  float GetFloatDef(int32_t id, const char* s, const char* k, float d) {
    return Call("GET STORE FLOAT", "LSSF", {I(id), Argument::Text(s), Argument::Text(k), Argument::Float(d)})
        .AsFloat();
  }
  void Flush(int32_t id) { Call("FLUSH STORE", "L", {I(id)}); }
  void Close(int32_t id) { Call("CLOSE STORE", "L", {I(id)}); }

  static Argument I(int32_t v) { return Argument::Int(v); }
  // Each text is held through its own unique_ptr, so growing texts_ never moves a string's
  // characters. Plain strings in the vector could move short texts on reallocation and leave
  // earlier c_str pointers dangling.
  Argument T(const std::string& text) {
    texts_.push_back(std::make_unique<std::string>(text));
    return Argument::Text(texts_.back()->c_str());
  }

  std::unique_ptr<runtime::Plugin> plugin_;
  std::vector<std::unique_ptr<std::string>> texts_;
  size_t liveBefore_ = 0;
};

// Ids must run consecutively from 101, so entries[0] is 101 and entries[14] is 115. Each entry
// must carry language 2057 and resolve to an address.
TEST_F(DunmarelTest, TableOfFifteenAndNoLifecycleExports) {
  const auto& entries = plugin_->Entries();
  ASSERT_EQ(entries.size(), 15u);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].id, 101 + i);
    EXPECT_EQ(entries[i].language, 2057u);
    EXPECT_NE(plugin_->Address(entries[i]), nullptr);
  }
  for (const char* name : {kConstructorExport, kDestructorExport, kReceiveCoreDataPtrExport})
    EXPECT_EQ(GetProcAddress(plugin_->Module(), name), nullptr) << name;
}

// The core library must stay loaded while the plugin is loaded and reach a load count of 0 after
// Unload.
TEST_F(DunmarelTest, CoreLinkHoldsTheCoreLibraryUntilUnload) {
  EXPECT_GE(platform::ModuleLoadCount("OrvekCore.dll"), 1u);
  OpenMemory(1);
  SetStr(1, "s", "k", "v");
  char* text = Call("GET STORE$", "LSS", {I(1), T("s"), T("k")}).text;
  EXPECT_TRUE(runtime::IsLiveString(text));  // made through the core block's allocator
  Unload();
  EXPECT_EQ(platform::ModuleLoadCount("OrvekCore.dll"), 0u);
}

// Numbers 5, -5 and 0 have no store, so every getter gives 0, 0.0f or a null text and ignores
// defaults such as 7, 2.5f and "dflt". The final read of store 4 shows that the Close calls on
// those numbers left it alone.
TEST_F(DunmarelTest, NumbersWithoutAStoreGiveNeutralResults) {
  OpenMemory(4);
  SetInt(4, "s", "k", 99);
  for (int32_t id : {5, -5, 0}) {
    SetStr(id, "s", "k", "v");
    SetInt(id, "s", "k", 1);
    SetFloat(id, "s", "k", 1.0f);
    Flush(id);
    Close(id);
    EXPECT_EQ(GetIntDef(id, "s", "k", 7), 0);
    EXPECT_EQ(GetInt(id, "s", "k"), 0);
    EXPECT_EQ(GetFloatDef(id, "s", "k", 2.5f), 0.0f);
    EXPECT_EQ(GetStr(id, "s", "k"), "(null)");
    EXPECT_EQ(GetStrDef(id, "s", "k", "dflt"), "(null)");
  }
  EXPECT_EQ(GetInt(4, "s", "k"), 99);
}

// The command must free the old string exactly once whether store 1 exists or number 2 does not.
// Only number 2 yields a null result. A null old string must never reach the free. Each result is
// freed here so the live count balances.
TEST_F(DunmarelTest, OldStringIsFreedOnceWhateverTheNumber) {
  OpenMemory(1);
  const runtime::CommandEntry* get = plugin_->Find("GET STORE$", "LSSS");
  ASSERT_NE(get, nullptr);
  for (int32_t id : {1, 2}) {
    char* old = runtime::AllocateRuntimeString("previous");
    runtime::CallResult r = plugin_->CallWithOldString(*get, {I(id), T("s"), T("k"), T("d")}, old);
    EXPECT_EQ(runtime::TimesFreed(old), 1u) << id;
    EXPECT_EQ(r.text == nullptr, id == 2);
    runtime::FreeRuntimeString(r.text);
  }
  runtime::CallResult r = plugin_->CallWithOldString(*get, {I(1), T("s"), T("k"), T("d")}, nullptr);
  EXPECT_EQ(runtime::StringStats().nullFrees, 0u);
  runtime::FreeRuntimeString(r.text);
}

// 1.5f is 1.1 in binary times 2^0: sign 0, exponent 127 (0x7F) and the top mantissa bit set,
// giving 0x3FC00000. "1e39" is beyond float's largest finite value, so it reads as infinity.
TEST_F(DunmarelTest, FloatResultsAreTheFloatsBits) {
  OpenMemory(1);
  SetFloat(1, "s", "k", 1.5f);
  runtime::CallResult r = Call("GET STORE FLOAT", "LSS", {I(1), T("s"), T("k")});
  EXPECT_EQ(r.integer, 0x3FC00000);
  OpenIni(2, Path("f.ini"));
  SetStr(2, "s", "huge", "1e39");
  EXPECT_EQ(GetFloatDef(2, "s", "huge", 0), std::numeric_limits<float>::infinity());
}

// The extremes, zero and -1 each get their own store, shown by every store reading back its own
// number.
TEST_F(DunmarelTest, StoreNumbersAreAnyThirtyTwoBitValue) {
  const int32_t ids[] = {-1, 0, 1, INT_MAX, INT_MIN};
  for (int32_t id : ids) OpenMemory(id);
  for (int32_t id : ids) SetInt(id, "s", "id", id);
  for (int32_t id : ids) EXPECT_EQ(GetInt(id, "s", "id"), id);
}

// A missing key in a fresh memory store reads as "", not null. The INI store has already written
// its change with CR LF line ends, so replacing the store leaves the file as written.
TEST_F(DunmarelTest, OpeningOverAnOpenNumberReplacesTheStore) {
  OpenMemory(1);
  SetStr(1, "s", "k", "lost");
  OpenMemory(1);
  EXPECT_EQ(GetStr(1, "s", "k"), "");

  std::string ini = Path("a.ini");
  OpenIni(2, ini);
  SetStr(2, "s", "k", "on disk");
  OpenMemory(2);
  EXPECT_EQ(GetStrDef(2, "s", "k", "memory"), "memory");
  EXPECT_EQ(ReadFile(ini), "[s]\r\nk=on disk\r\n");
}

// The new cached store reads the file before the old store at number 1 is closed and writes
// "changed". The new store therefore holds "old" and writes it back when closed.
TEST_F(DunmarelTest, ReopeningACachedFileAtItsNumberReadsItBeforeTheOldWrite) {
  std::string file = Path("c.ini");
  WriteFile(file, "[s]\nk=old\n");
  OpenCached(1, file);
  SetStr(1, "s", "k", "changed");
  OpenCached(1, file);  // reads old, then the first store writes "changed"
  EXPECT_EQ(ReadFile(file), "[s]\nk=changed\n\n");
  EXPECT_EQ(GetStr(1, "s", "k"), "old");
  Close(1);
  EXPECT_EQ(ReadFile(file), "[s]\nk=old\n\n");
}

// Number 9 has no store and 10 is an INI store, and both give an empty copy. Memory and cached
// sources give their contents. Each OpenFrom replaces store 2, discarding the previous copy's
// change.
TEST_F(DunmarelTest, OpenMemoryStoreFromEveryKindOfSource) {
  std::string ini = Path("i.ini"), cached = Path("c.ini");
  WriteFile(ini, "[s]\nk=ini\n");
  WriteFile(cached, "[s]\nk=cached\n");
  OpenIni(10, ini);
  OpenMemory(11);
  SetStr(11, "s", "k", "memory");
  OpenCached(12, cached);
  struct Case {
    int32_t source;
    const char* expected;
  } cases[] = {{9, "dflt"}, {10, "dflt"}, {11, "memory"}, {12, "cached"}};
  for (const Case& c : cases) {
    OpenFrom(2, c.source);
    EXPECT_EQ(GetStrDef(2, "s", "k", "dflt"), c.expected) << c.source;
    SetStr(2, "s", "k", "copy changed");
  }
  // The copies' changes never reached their sources.
  EXPECT_EQ(GetStr(11, "s", "k"), "memory");
  EXPECT_EQ(GetStr(12, "s", "k"), "cached");
  EXPECT_EQ(GetStr(10, "s", "k"), "ini");
  EXPECT_EQ(ReadFile(cached), "[s]\nk=cached\n");  // copying left the cached store unwritten
  Close(12);
  EXPECT_EQ(ReadFile(cached), "[s]\nk=cached\n\n");
}

// The copy is taken before the old store at the same number is dropped. "[S]/K" matched "s" and is
// written back lower case, sorted j before k. Afterwards store 4 is a memory store, so Flush and
// Close leave "edited later". A copy from an INI store is empty even from itself, while a memory
// store keeps its data.
TEST_F(DunmarelTest, OpenMemoryStoreFromItsOwnNumber) {
  std::string cached = Path("own.ini");
  WriteFile(cached, "[S]\nK=1\n");
  OpenCached(4, cached);
  SetInt(4, "s", "j", 2);
  OpenFrom(4, 4);  // the cached store writes once as it closes
  EXPECT_EQ(ReadFile(cached), "[s]\nj=2\nk=1\n\n");
  EXPECT_EQ(GetInt(4, "s", "j"), 2);
  WriteFile(cached, "edited later\n");
  SetInt(4, "s", "j", 3);
  Flush(4);
  Close(4);
  EXPECT_EQ(ReadFile(cached), "edited later\n");

  std::string ini = Path("ownini.ini");
  OpenIni(5, ini);
  SetStr(5, "s", "k", "v");
  OpenFrom(5, 5);
  EXPECT_EQ(GetStrDef(5, "s", "k", "empty"), "empty");

  OpenMemory(6);
  SetStr(6, "s", "k", "kept");
  OpenFrom(6, 6);
  EXPECT_EQ(GetStr(6, "s", "k"), "kept");
}

// After the first Close, number 3 has no store, so the second Close touches no file.
TEST_F(DunmarelTest, CloseWritesACachedFileAndASecondCloseDoesNothing) {
  std::string file = Path("close.ini");
  OpenCached(3, file);
  SetStr(3, "s", "k", "v");
  Close(3);
  EXPECT_EQ(ReadFile(file), "[s]\nk=v\n\n");
  WriteFile(file, "untouched\n");
  Close(3);
  EXPECT_EQ(ReadFile(file), "untouched\n");
}

// Unload writes both cached files, including the one at a negative number, and writes 0.25 as
// "0.25". The memory store has no name, so only stores 1, -2 and 3 account for frees.
TEST_F(DunmarelTest, UnloadWritesEveryCachedFileOnceAndFreesEveryName) {
  std::string a = Path("a.ini"), b = Path("b.ini"), ini = Path("i.ini");
  OpenCached(1, a);
  OpenCached(-2, b);
  OpenIni(3, ini);
  OpenMemory(4);
  SetInt(1, "s", "k", 1);
  SetFloat(-2, "s", "k", 0.25f);
  SetStr(3, "s", "k", "direct");
  size_t frees = runtime::StringStats().frees;
  Unload();
  EXPECT_EQ(ReadFile(a), "[s]\nk=1\n\n");
  EXPECT_EQ(ReadFile(b), "[s]\nk=0.25\n\n");
  EXPECT_EQ(ReadFile(ini), "[s]\r\nk=direct\r\n");
  // The three file names, each once.
  EXPECT_EQ(runtime::StringStats().frees - frees, 3u);
  EXPECT_EQ(runtime::StringStats().doubleFrees, 0u);
}

// Null file names open stores 4 and 5 without failing. In stores 2 to 4, a null section, key and
// value behave like empty texts, so "" under "" reads back as "" rather than "dflt".
TEST_F(DunmarelTest, NullTextsHaveDefinedOutcomes) {
  std::string ini = Path("n.ini");
  WriteFile(ini, "[one]\na=1\n");
  OpenIni(1, ini);
  OpenMemory(2);
  OpenCached(3, Path("nc.ini"));
  Call("OPEN CACHED INI STORE", "LS", {I(4), Argument::Text(nullptr)});
  Call("OPEN INI STORE", "LS", {I(5), Argument::Text(nullptr)});

  EXPECT_EQ(GetStr(1, nullptr, "a"), "one");  // the profile functions list the sections
  SetStr(1, "one", "a", nullptr);             // and delete a key for a null value
  EXPECT_EQ(ReadFile(ini), "[one]\n");
  for (int32_t id : {2, 3, 4}) {
    SetStr(id, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetStrDef(id, "", "", "dflt"), "") << id;
    SetInt(id, nullptr, "n", 5);
    EXPECT_EQ(GetIntDef(id, "", "n", 0), 5) << id;
    EXPECT_EQ(GetStr(id, "s", "missing"), "") << id;
  }
  SetInt(5, "s", "k", 1);
  EXPECT_EQ(GetIntDef(5, "s", "k", 8), 8);  // no file: reads give their defaults
  Close(3);
  // The section "" is written without a header. Reading the missing key from store 3 added
  // "missing=" under [s].
  EXPECT_EQ(ReadFile(Path("nc.ini")), "=\nn=5\n\n[s]\nmissing=\n\n");
}

}  // namespace
