// Composite keys, and the memory store's entries and conversions.
#include <cstring>

#include <gtest/gtest.h>
#include <runtime/runtime_strings.h>

#include "ini_file.h"
#include "memory_store.h"
#include "store_key.h"
#include "store_test_support.h"

namespace {

using store_test::Take;

// Only A to Z are lowered, so brackets and bytes above 0x7F pass through unchanged. The two names
// are joined by a 0x01 byte, and null names count as empty.
TEST(StoreKey, CompositeKeysFoldOnlyAToZ) {
  EXPECT_EQ(MakeStoreKey("Player", "Name"), std::string("player\x01name", 11));
  EXPECT_EQ(MakeStoreKey("\xC9t\xE9", "A_Z[]"), std::string("\xC9t\xE9\x01" "a_z[]"));
  EXPECT_EQ(MakeStoreKey(nullptr, nullptr), std::string("\x01"));
}

class MemoryStoreTest : public ::testing::Test {
 protected:
  std::string Text(const char* section, const char* key, const char* def = nullptr) {
    return Take(store.GetStr(section, key, def));
  }
  MemoryStore store;
};

TEST_F(MemoryStoreTest, NamesMatchWithoutRegardToAsciiCase) {
  store.SetStr("Player", "Name", "Bob");
  EXPECT_EQ(Text("PLAYER", "NAME"), "Bob");
  EXPECT_EQ(store.Entries().size(), 1u);
  store.SetStr("\xC9", "k", "upper");
  store.SetStr("\xE9", "k", "lower");  // 0xC9 and 0xE9 are not folded
  EXPECT_EQ(Text("\xC9", "k"), "upper");
  EXPECT_EQ(store.Entries().size(), 3u);
}

// Section a with key b 0x01 c and section a 0x01 b with key c both join to a 0x01 b 0x01 c, so
// they name one entry.
TEST_F(MemoryStoreTest, SeparatorInsideANameIsNotEscaped) {
  store.SetStr("a", "b\x01" "c", "first");
  EXPECT_EQ(Text("a\x01" "b", "c"), "first");
  EXPECT_EQ(store.Entries().size(), 1u);
}

// A Get of a missing key stores its default in the form asked for, so the later Get with 9 finds
// the stored 7.
TEST_F(MemoryStoreTest, MissingKeysStoreTheDefaultInTheAskedForm) {
  EXPECT_EQ(store.GetInt("s", "i", 7), 7);
  EXPECT_EQ(store.GetInt("s", "i", 9), 7);
  EXPECT_EQ(store.Entries().at(MakeStoreKey("s", "i")).valueKind, kIntegerValue);

  EXPECT_EQ(Text("s", "t"), "");
  EXPECT_EQ(store.Entries().at(MakeStoreKey("s", "t")).valueKind, kTextValue);
  EXPECT_EQ(Text("s", "d", "dflt"), "dflt");
  EXPECT_EQ(Text("s", "d", "other"), "dflt");

  EXPECT_EQ(store.GetFloat("s", "f", 1.5f), 1.5);
  EXPECT_EQ(Text("s", "f"), "1.5");
  EXPECT_EQ(store.Entries().at(MakeStoreKey("s", "f")).valueKind, kFloatValue);
}

// The stored form is converted on each read. A float's text has twelve digits, and a float read as
// an integer truncates toward zero, giving 0 rather than the default 5.
TEST_F(MemoryStoreTest, ConversionsBetweenForms) {
  store.SetFloat("s", "tenth", 0.1f);
  EXPECT_EQ(Text("s", "tenth"), "0.10000000149");
  EXPECT_EQ(store.GetInt("s", "tenth", 5), 0);

  store.SetStr("s", "text", "3.7");
  EXPECT_EQ(store.GetInt("s", "text", 0), 3);
  EXPECT_EQ(store.GetFloat("s", "text", 0), 3.7f);
  EXPECT_EQ(Text("s", "text"), "3.7");

  // 16777217 is 2^24 + 1, one more than a float's 24-bit mantissa holds exactly, so it reads back
  // as 16777216.
  store.SetInt("s", "big", 16777217);
  EXPECT_EQ(store.GetFloat("s", "big", 0), 16777216.0);
  store.SetInt("s", "neg", -7);
  EXPECT_EQ(Text("s", "neg"), "-7");

  // 3000000000 exceeds the int32 range and keeps its low 32 bits: 3000000000 - 4294967296 =
  // -1294967296.
  store.SetFloat("s", "wide", 3000000000.0f);
  EXPECT_EQ(store.GetInt("s", "wide", 0), -1294967296);
  store.SetStr("s", "five", "5");  // text stays text
  EXPECT_EQ(store.Entries().at(MakeStoreKey("s", "five")).valueKind, kTextValue);
}

// The reference taken below is read after later Sets. The test therefore relies on a Set of an
// existing key updating that same StoreValue in place and clearing its derived forms.
TEST_F(MemoryStoreTest, ASetDiscardsRememberedForms) {
  store.SetInt("s", "k", 5);
  EXPECT_EQ(Text("s", "k"), "5");
  const StoreValue& value = store.Entries().at(MakeStoreKey("s", "k"));
  EXPECT_TRUE(value.textValid);
  store.SetInt("s", "k", 6);
  EXPECT_FALSE(value.textValid);
  EXPECT_EQ(Text("s", "k"), "6");
  // Derived forms are filled only when asked: reading 12abc as an integer sets intValid while
  // floatValid stays clear.
  store.SetStr("s", "k", "12abc");
  EXPECT_EQ(store.GetInt("s", "k", 0), 12);
  EXPECT_FALSE(value.floatValid);
  EXPECT_TRUE(value.intValid);
}

TEST_F(MemoryStoreTest, NullNamesAndValuesAreEmptyTexts) {
  store.SetStr(nullptr, nullptr, "v");
  EXPECT_EQ(Text("", ""), "v");
  store.SetStr("s", "k", nullptr);
  EXPECT_EQ(Text("s", "k", "dflt"), "");
  // The Get with a null section stored 3 under the empty section name, which this Get then finds
  // instead of its default 4.
  EXPECT_EQ(store.GetInt(nullptr, "n", 3), 3);
  EXPECT_EQ(store.GetInt("", "n", 4), 3);
}

TEST(MemoryStoreCopy, CopiesEntriesAndConvertedFormsAndSharesNothing) {
  MemoryStore source;
  source.SetInt("s", "k", 42);
  EXPECT_EQ(Take(source.GetStr("s", "k", nullptr)), "42");
  MemoryStore copy(&source);
  const StoreValue& copied = copy.Entries().at(MakeStoreKey("s", "k"));
  EXPECT_EQ(copied.valueKind, kIntegerValue);
  EXPECT_TRUE(copied.textValid);
  EXPECT_EQ(copied.textForm, "42");
  copy.SetInt("s", "k", 1);
  copy.SetStr("s", "new", "x");
  EXPECT_EQ(source.GetInt("s", "k", 0), 42);
  EXPECT_EQ(source.Entries().size(), 1u);

  INIFile ini("/nonexistent/never-touched.ini");
  EXPECT_TRUE(MemoryStore(&ini).Entries().empty());
  EXPECT_TRUE(MemoryStore(nullptr).Entries().empty());
}

// Every GetStr result, found or default, is a separate runtime string the caller must free; v
// takes two bytes with its terminator.
TEST(MemoryStoreStrings, EveryResultIsARuntimeStringTheCallerOwns) {
  runtime::ResetStringCounters();
  size_t liveBefore = runtime::StringStats().live;
  {
    MemoryStore store;
    store.SetStr("s", "k", "v");
    char* a = store.GetStr("s", "k", nullptr);
    char* b = store.GetStr("s", "missing", "d");
    ASSERT_TRUE(runtime::IsLiveString(a));
    ASSERT_TRUE(runtime::IsLiveString(b));
    EXPECT_EQ(runtime::AllocatedSize(a), 2u);
    runtime::FreeRuntimeString(a);
    runtime::FreeRuntimeString(b);
  }
  EXPECT_EQ(runtime::StringStats().live, liveBefore);
  EXPECT_EQ(runtime::StringStats().doubleFrees, 0u);
}

}  // namespace
