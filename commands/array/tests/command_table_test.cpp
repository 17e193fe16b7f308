// The table the runtime reads from Halvenor.dll and the exports it binds.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <host/lifecycle.h>
#include <windows.h>

#include "halvenor_test_support.h"

namespace halvenor_test {
namespace {

// Collects every entry's id while checking each entry's language. The expected set is 1 to 15 and
// 101 to 115, minus 7 and 107, plus 201 to 204. That is 14 + 14 + 4 = 32 ids, so the size check
// together with the set check proves no id appears twice.
TEST(HalvenorTable, HoldsThirtyTwoEntriesInLanguage2057WithoutIds7And107) {
  const auto& entries = Halvenor().Entries();
  std::set<uint32_t> ids;
  for (const auto& e : entries) {
    ids.insert(e.id);
    EXPECT_EQ(e.language, 2057u) << e.text;
  }
  std::set<uint32_t> expected;
  for (uint32_t id = 1; id <= 15; ++id)
    if (id != 7) expected.insert(id);
  for (uint32_t id = 101; id <= 115; ++id)
    if (id != 107) expected.insert(id);
  for (uint32_t id = 201; id <= 204; ++id) expected.insert(id);
  EXPECT_EQ(entries.size(), 32u);
  EXPECT_EQ(ids, expected);
}

// Pairs each variable-form id with the id 100 above it. The pointer entry must follow from the
// variable entry through the helpers' renaming and bind the same exported symbol. Its first
// parameter is named "Array Pointer" where the variable form's is "Array()".
TEST(HalvenorTable, EachPointerFormIsItsArrayFormOnARawPointer) {
  std::map<uint32_t, const runtime::CommandEntry*> byId;
  for (const auto& e : Halvenor().Entries()) byId[e.id] = &e;
  for (uint32_t id = 1; id <= 15; ++id) {
    if (id == 7) continue;
    // byId[id] would insert a null pointer for a missing id, so this ASSERT ends the test before
    // either one is dereferenced.
    ASSERT_TRUE(byId.count(id) && byId.count(id + 100)) << id;
    const runtime::CommandEntry& variable = *byId[id];
    const runtime::CommandEntry& pointer = *byId[id + 100];
    EXPECT_EQ(variable.arguments.substr(0, 1), "H") << variable.text;
    EXPECT_EQ(pointer.name, FormName(Form::Pointer, variable.name)) << pointer.text;
    EXPECT_EQ(pointer.letters, FormLetters(Form::Pointer, variable.letters)) << pointer.text;
    EXPECT_EQ(pointer.symbol, variable.symbol) << pointer.text;
    EXPECT_EQ(pointer.parameterNames.substr(0, 13), "Array Pointer") << pointer.text;
    EXPECT_EQ(variable.parameterNames.substr(0, 7), "Array()") << variable.text;
  }
}

// '*' is the result kind whose value the script stores back into the array variable. LINK is also
// not flagged as returning a value.
TEST(HalvenorTable, LinkEntriesReturnTheVariablesNewValue) {
  const runtime::CommandEntry* link = Halvenor().Find("LINK ARRAY TO POINTER", "HD");
  const runtime::CommandEntry* unlink = Halvenor().Find("UNLINK ARRAY POINTER", "H");
  ASSERT_NE(link, nullptr);
  ASSERT_NE(unlink, nullptr);
  EXPECT_EQ(link->result, '*');
  EXPECT_EQ(unlink->result, '*');
  EXPECT_FALSE(link->returnsValue);
}

// The 32 entries name only 17 distinct symbols because entries share them, as each pointer form
// shares its variable form's symbol. Every symbol must resolve, and so must the core-data
// receiver, while the constructor and destructor exports must not.
TEST(HalvenorExports, AreTheSeventeenCommandsAndReceiveCoreDataPtrOnly) {
  HMODULE module = Halvenor().Module();
  ASSERT_NE(module, nullptr);
  std::set<std::string> symbols;
  for (const auto& e : Halvenor().Entries()) symbols.insert(e.symbol);
  EXPECT_EQ(symbols.size(), 17u);
  // GetProcAddress gives null for any name the module does not export, so a non-null result proves
  // the export exists.
  for (const std::string& s : symbols) EXPECT_NE(GetProcAddress(module, s.c_str()), nullptr) << s;
  EXPECT_NE(GetProcAddress(module, kReceiveCoreDataPtrExport), nullptr);
  EXPECT_EQ(GetProcAddress(module, kConstructorExport), nullptr);
  EXPECT_EQ(GetProcAddress(module, kDestructorExport), nullptr);
  // Helpers compiled in stay hidden.
  EXPECT_EQ(GetProcAddress(module, "SortEntries"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "StoreCoreData"), nullptr);
}

}  // namespace
}  // namespace halvenor_test
