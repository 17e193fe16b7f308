// The cached store's load against files made to hurt it: keys that a hash of
// their bytes would put in one bucket, names and lines that would take more
// memory than one load may hold, NUL bytes inside lines, memory running out.
#include <cstdio>
#include <ctime>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "cached_ini_file.h"
#include "cached_ini_read.h"
#include <hostile_store_files.h>
#include "../../xml/tests/processor_seconds.h"  // the processor-time measure of the load bounds
#include "store_test_support.h"

namespace {

using store_test::ReadFile;
using store_test::WriteFile;

class CachedIniHostileTest : public store_test::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    file_ = Path("hostile.ini");
  }
  // Loads the file as OPEN CACHED INI STORE does; the processor seconds it took.
  double LoadSeconds(const std::string& text, size_t* entries) {
    WriteFile(file_, text);
    std::clock_t start = std::clock();
    CachedINIFile store(file_.c_str(), false);
    double seconds = ProcessorSecondsSince(start);
    *entries = store.Entries().size();
    return seconds;
  }
  // Reads the file into a store without a file of its own, with budget.
  bool Read(const std::string& text, CachedINIFile& store, CachedLoadBudget& budget) {
    WriteFile(file_, text);
    IniLineReader lines(std::fopen(file_.c_str(), "rb"));
    return ReadCachedIniLines(lines, store, budget);
  }
  std::string file_;
};

TEST_F(CachedIniHostileTest, KeysSharingOneByteHashCostWhatOrdinaryKeysCost) {
  constexpr int kBlocks = 14;
  const std::vector<std::string> colliding = hostile_store::CollidingKeys("", kBlocks);
  // The generator's promise: every composite key has one hash.
  const uint32_t hash = hostile_store::ByteHash47(std::string("\x01").append(colliding.front()));
  for (const std::string& key : colliding) ASSERT_EQ(hostile_store::ByteHash47(std::string("\x01").append(key)), hash) << key;
  const std::vector<std::string> ordinary = hostile_store::OrdinaryKeys(colliding.size(), colliding.front().size());

  size_t ordinaryEntries = 0, collidingEntries = 0;
  const double ordinarySeconds = LoadSeconds(hostile_store::IniText("", ordinary), &ordinaryEntries);
  const double collidingSeconds = LoadSeconds(hostile_store::IniText("", colliding), &collidingEntries);
  EXPECT_EQ(ordinaryEntries, ordinary.size());
  EXPECT_EQ(collidingEntries, colliding.size());
  // One bucket would make the load quadratic: 2^27 key comparisons here.
  EXPECT_LT(collidingSeconds, 4 * ordinarySeconds + 0.5)
      << "ordinary keys " << ordinarySeconds << " s, colliding keys " << collidingSeconds << " s";
}

TEST_F(CachedIniHostileTest, ANulByteDropsTheRestOfItsLineWhereverTheReadsEnd) {
  // Lines that end, or hold their NUL byte, on either side of where one read
  // of the file ends and the next begins (reads of 1 KiB, 4 KiB or 16 KiB).
  for (size_t length : {1020u, 1021u, 1022u, 1023u, 1024u, 1025u, 4094u, 4095u, 4096u, 16381u, 16382u, 16383u,
                        16384u, 16385u, 16386u}) {
    const std::string kept(length, 'x');
    const std::string text = std::string("k=").append(kept).append(1, '\0').append(length, 'y').append("\nb=2\n");
    WriteFile(file_, text);
    {
      CachedINIFile store(file_.c_str(), true);
    }
    EXPECT_EQ(ReadFile(file_), std::string("b=2\nk=").append(kept).append("\n\n")) << length;
  }
}

// A section name held once per key: 1,100 keys under 64 KiB of name make
// 69 MiB from a file of 72 KB, past what the file allows (at least 64 MiB).
std::string SectionOverKeys(size_t sectionBytes, int keys) {
  std::string text = std::string("[").append(sectionBytes, 's').append("]\n");
  for (int i = 0; i < keys; ++i) text.append("k").append(std::to_string(i)).append("\n");
  return text;
}

TEST_F(CachedIniHostileTest, AStoreThatCouldNotLoadItsFileNeverWritesIt) {
  const std::string hostile = SectionOverKeys(64 * 1024, 1100);
  WriteFile(file_, hostile);
  {
    CachedINIFile store(file_.c_str(), true);
    EXPECT_TRUE(store.Entries().empty());
    store.SetStr("s", "k", "v");
    store.Flush();
    EXPECT_EQ(ReadFile(file_), hostile);
  }
  EXPECT_EQ(ReadFile(file_), hostile);
}

TEST_F(CachedIniHostileTest, EntriesAreChargedTheSectionNameTheyHold) {
  constexpr uint64_t kCeiling = uint64_t{4} << 20;
  struct Case {
    size_t sectionBytes;
    int keys;
    bool loads;
  } cases[] = {{16 * 1024, 128, true}, {16 * 1024, 300, false}, {16, 10000, true}};
  for (const Case& c : cases) {
    CachedINIFile store(nullptr, false);
    CachedLoadBudget budget(kCeiling);
    EXPECT_EQ(Read(SectionOverKeys(c.sectionBytes, c.keys), store, budget), c.loads) << c.keys;
    EXPECT_EQ(store.Entries().size(), c.loads ? static_cast<size_t>(c.keys) : 0u) << c.keys;
    if (!c.loads) {
      EXPECT_NE(budget.Refusal().find("its entries would take the load past 4194304 bytes"), std::string::npos)
          << budget.Refusal();
    }
  }
}

TEST_F(CachedIniHostileTest, ALinePastTheCeilingIsRefused) {
  constexpr uint64_t kCeiling = uint64_t{1} << 20;
  struct Case {
    size_t valueBytes;
    bool loads;
  } cases[] = {{128 * 1024, true}, {2 * 1024 * 1024, false}, {64 * 1024 * 1024, false}};
  for (const Case& c : cases) {
    CachedINIFile store(nullptr, false);
    CachedLoadBudget budget(kCeiling);
    EXPECT_EQ(Read(std::string("a=1\nk=").append(c.valueBytes, 'v').append("\nz=2\n"), store, budget), c.loads)
        << c.valueBytes;
    EXPECT_EQ(store.Entries().size(), c.loads ? 3u : 0u) << c.valueBytes;
    EXPECT_LE(budget.Held(), kCeiling);
    if (!c.loads) {
      EXPECT_NE(budget.Refusal().find("a line would take"), std::string::npos) << budget.Refusal();
    }
  }
}

TEST(CachedLoadBudgetTest, ScalesWithTheBytesReadBetweenAFloorAndACeiling) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  struct Case {
    uint64_t read, ceiling, limit;
  } cases[] = {
      {0, kCachedLoadCeilingBytes, 64 * kMiB},       {kMiB / 2, kCachedLoadCeilingBytes, 64 * kMiB},
      {kMiB, kCachedLoadCeilingBytes, 128 * kMiB},   {4 * kMiB, kCachedLoadCeilingBytes, 512 * kMiB},
      {400 * kMiB, kCachedLoadCeilingBytes, 512 * kMiB}, {UINT64_MAX / 2, kCachedLoadCeilingBytes, 512 * kMiB},
      {0, kMiB, kMiB},
  };
  for (const Case& c : cases) {
    CachedLoadBudget budget(c.ceiling);
    budget.Read(c.read);
    EXPECT_EQ(budget.Limit(), c.limit) << c.read;
    EXPECT_TRUE(budget.Hold(c.limit, "all"));
    EXPECT_FALSE(budget.Hold(1, "one more"));
    EXPECT_FALSE(budget.Hold(0, "nothing")) << "a refused budget refuses again";
  }
}

// A store whose memory runs out at its nth set.
class StarvedStore : public CachedINIFile {
 public:
  explicit StarvedStore(int failingSet) : CachedINIFile(nullptr, false), failingSet_(failingSet) {}
  void SetStr(const char* section, const char* key, const char* value) override {
    if (++sets_ == failingSet_) throw std::bad_alloc();
    CachedINIFile::SetStr(section, key, value);
  }

 private:
  int failingSet_;
  int sets_ = 0;
};

TEST_F(CachedIniHostileTest, RunningOutOfMemoryEmptiesTheStoreAndFailsTheLoad) {
  const std::string text = "a=1\n[s]\nb=2\nc=3\n";
  for (int failing = 1; failing <= 3; ++failing) {
    StarvedStore store(failing);
    CachedLoadBudget budget;
    EXPECT_FALSE(Read(text, store, budget)) << failing;
    EXPECT_TRUE(store.Entries().empty()) << failing;
    EXPECT_EQ(budget.Refusal(), "not loaded: memory ran out");
  }
  StarvedStore store(4);
  CachedLoadBudget budget;
  EXPECT_TRUE(Read(text, store, budget));
  EXPECT_EQ(store.Entries().size(), 3u);
}

TEST_F(CachedIniHostileTest, AFileThatCannotBeReadToItsEndIsNotLoaded) {
  // A folder opens for reading here, and every read of it fails.
  CachedINIFile store(nullptr, false);
  CachedLoadBudget budget;
  IniLineReader lines(std::fopen(dir_.c_str(), "rb"));
  EXPECT_FALSE(ReadCachedIniLines(lines, store, budget));
}

}  // namespace
