// Reading command table entries the way the runtime binds them.
#include <gtest/gtest.h>

#include <runtime/command_entry.h>

namespace {

using runtime::CommandEntry;
using runtime::ParseCommandEntry;

// Expected split of one entry. The cases expect a '[' before the first '%' to set returnsValue and
// make the first letter of the type field the result. A '*' after the first letter of a
// non-returning entry becomes the result and is dropped from the arguments. "0" stands for no
// arguments.
struct EntryCase {
  const char* text;
  const char* name;
  bool returnsValue;
  char result;
  const char* arguments;
  const char* symbol;
  bool hasParameterField;
  const char* parameterNames;
};

class EntryForms : public ::testing::TestWithParam<EntryCase> {};

// e.text must keep the entry exactly as given, alongside the split fields.
TEST_P(EntryForms, SplitIntoFields) {
  const EntryCase& c = GetParam();
  CommandEntry e;
  std::string error;
  ASSERT_TRUE(ParseCommandEntry(c.text, &e, &error)) << error;
  EXPECT_EQ(e.text, c.text);
  EXPECT_EQ(e.name, c.name);
  EXPECT_EQ(e.returnsValue, c.returnsValue);
  EXPECT_EQ(e.result, c.result);
  EXPECT_EQ(e.arguments, c.arguments);
  EXPECT_EQ(e.symbol, c.symbol);
  EXPECT_EQ(e.hasParameterField, c.hasParameterField);
  EXPECT_EQ(e.parameterNames, c.parameterNames);
}

// GET MATRIX ROWS has no '%' after its symbol, so hasParameterField is false. RANDOM ends in '%',
// so its field exists but is empty.
INSTANTIATE_TEST_SUITE_P(
    Tables, EntryForms,
    ::testing::Values(
        EntryCase{"ADD REFERENCE[%LS%AddReference%entity", "ADD REFERENCE", true, 'L', "S", "AddReference", true,
                  "entity"},
        EntryCase{"RESET REFERENCE%S%ResetReference%entity", "RESET REFERENCE", false, 0, "S", "ResetReference", true,
                  "entity"},
        EntryCase{"GET STORE$[%SLSS%GetDataStr%Data id, Section, Key", "GET STORE$", true, 'S', "LSS", "GetDataStr",
                  true, "Data id, Section, Key"},
        EntryCase{"RANDOM[%O%?Random@@YANXZ%", "RANDOM", true, 'O', "", "?Random@@YANXZ", true, ""},
        EntryCase{"GET MATRIX ROWS[%LL%?GetMatrixRows@@YAHH@Z", "GET MATRIX ROWS", true, 'L', "L",
                  "?GetMatrixRows@@YAHH@Z", false, ""},
        EntryCase{"XML COUNT[%D0%Count%", "XML COUNT", true, 'D', "", "Count", true, ""},
        EntryCase{"CLOSE ALL%0%CloseAll%", "CLOSE ALL", false, 0, "", "CloseAll", true, ""},
        EntryCase{"LINK ARRAY TO POINTER%H*D%?Link@@YAKPAKK@Z%Array, Pointer", "LINK ARRAY TO POINTER", false, '*',
                  "HD", "?Link@@YAKPAKK@Z", true, "Array, Pointer"},
        EntryCase{"UNLINK ARRAY POINTER%H*%?Unlink@@YAKPAK@Z%Array", "UNLINK ARRAY POINTER", false, '*', "H",
                  "?Unlink@@YAKPAK@Z", true, "Array"},
        EntryCase{"MOVE CAMERA LEFT%LF%?Left@@YAXHM@Z%Camera,Distance", "MOVE CAMERA LEFT", false, 0, "LF",
                  "?Left@@YAXHM@Z", true, "Camera,Distance"}));

// Each entry breaks one rule: too few fields, an empty type field, the non-letter X, '*' before
// any letter, an empty name, or an empty symbol. Each must fail and set an error.
TEST(EntryForms, MalformedEntriesAreRefused) {
  for (const char* text : {"NO FIELDS", "ONE%L", "NAME[%%Symbol%", "BAD LETTER[%LX%Sym%", "STAR FIRST%*H%Sym%",
                           "%L%Sym%", "NAME%L%%"}) {
    CommandEntry e;
    std::string error;
    EXPECT_FALSE(ParseCommandEntry(text, &e, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
