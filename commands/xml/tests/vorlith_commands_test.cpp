// Vorlith.dll through the runtime stand-in: its table, the document slots,
// the error queries, the node commands and the stored search criteria.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include <runtime/runtime_strings.h>

#include "vorlith_host.h"
#include "xml_test_files.h"

using runtime::Argument;

namespace {

// Node numbers (blanks left out):
//  1 level(name="one")  2 #comment  3 enemy(kind=orc hp=10)  4 #text "Grunt"
//  5 pickup(kind=gem)   6 enemy(kind=troll)   7 enemy(hp=10)   8 exit
constexpr const char* kLevel =
    "<?xml version='1.0'?>\n"
    "<level name='one'>\n"
    "  <!--monsters-->\n"
    "  <enemy kind='orc' hp='10'>Grunt</enemy>\n"
    "  <pickup kind='gem'/>\n"
    "  <enemy kind='troll'/>\n"
    "  <enemy hp='10'/>\n"
    "  <exit/>\n"
    "</level>\n";

class VorlithCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    level_ = WriteTestFile("level.xml", kLevel);
    broken_ = WriteTestFile("broken.xml", "<level>\n  <enemy>\n</level>\n");
  }
  void TearDown() override {
    // Deletes every slot from 1 to 100 so no document outlives its test; deleting an empty slot
    // leaves it empty.
    for (int32_t n = 1; n <= 100; ++n) host_.Call("DELETE XML", "L", {L(n)});
  }

  // Always on document 1; an empty element, name or value matches any, so FindFirst(1, "enemy",
  // "", "") finds any enemy child.
  int32_t FindFirst(int32_t parent, const char* element, const char* name, const char* value) {
    return host_.Int("XML FIND FIRST ELEMENT", "LLSSS", {L(1), L(parent), S(element), S(name), S(value)});
  }
  // The two-argument form has no criteria of its own: it reuses those stored by the last FindFirst
  // or FindNextEx on document 1.
  int32_t FindNext(int32_t node) { return host_.Int("XML FIND NEXT ELEMENT", "LL", {L(1), L(node)}); }
  int32_t FindNextEx(int32_t node, const char* element, const char* name, const char* value) {
    return host_.Int("XML FIND NEXT ELEMENT", "LLSSS", {L(1), L(node), S(element), S(name), S(value)});
  }

  VorlithHost host_;
  std::string level_;
  std::string broken_;
};

// 26 distinct ids whose smallest is 1 and largest 26 means no id is skipped or repeated; each
// entry must also resolve to an address.
TEST_F(VorlithCommandsTest, TableBindsTwentySixCommandsInLanguage1033) {
  const auto& entries = host_.Plugin().Entries();
  ASSERT_EQ(entries.size(), 26u);
  std::set<uint32_t> ids;
  for (const auto& e : entries) {
    ids.insert(e.id);
    EXPECT_EQ(e.language, 1033u) << e.text;
    EXPECT_NE(host_.Plugin().Address(e), nullptr) << e.text;
  }
  EXPECT_EQ(ids.size(), 26u);
  EXPECT_EQ(*ids.begin(), 1u);
  EXPECT_EQ(*ids.rbegin(), 26u);
  // The "0" letters of the argument-less queries ship as written.
  EXPECT_EQ(host_.Entry("HAS XML ERROR", "").text, "HAS XML ERROR[%D0%HasXMLError%");
  EXPECT_EQ(host_.Entry("XML ERROR LINE NUMBER", "").letters, "L0");
  EXPECT_EQ(host_.Entry("XML ERROR COLUMN NUMBER", "").letters, "L0");
  // The message query's letters are "S" with no "0", unlike the integer queries' "L0".
  EXPECT_EQ(host_.Entry("XML ERROR MESSAGE", "").letters, "S");
  // Two names, two argument lists each, two exports.
  EXPECT_EQ(host_.Entry("XML FIND NEXT ELEMENT", "LL").symbol, "FindNextElement");
  EXPECT_EQ(host_.Entry("XML FIND NEXT ELEMENT", "LLSSS").symbol, "FindNextElementEx");
  EXPECT_EQ(host_.Entry("XML ATTRIBUTE VALUE BY NAME", "LLS").symbol, "GetAttributeValueByName");
  EXPECT_EQ(host_.Entry("XML ATTRIBUTE VALUE BY NAME", "LLSS").symbol, "GetAttributeValueByNameDef");
}

// One call of each of the 26 entries by its letters, on a loaded document.
TEST_F(VorlithCommandsTest, EveryCommandAnswersThroughItsLetters) {
  // Every row runs on slot 1, except the last two, which delete it and load slot 2.
  host_.Load(level_, 1);
  struct Row {
    const char* name;
    const char* letters;
    std::vector<Argument> args;
    std::string expected;  // as the script runner prints it
  };
  // Expected values follow the node map: the level's children are 2, 3, 5, 6, 7 and 8, so child 1
  // is 2 and the pickup has index 3; attribute 1 of node 3 is hp and 2 is kind; the FIND FIRST row
  // stores "enemy", so the LL row walks from 3 to 6, and the LLSSS row replaces the criteria with
  // kind=gem and finds 5.
  const std::vector<Row> rows = {
      {"XML EXIST", "L", {L(1)}, "1"},
      {"HAS XML ERROR", "", {}, "0"},
      {"XML ERROR MESSAGE", "", {}, ""},
      {"XML ERROR LINE NUMBER", "", {}, "0"},
      {"XML ERROR COLUMN NUMBER", "", {}, "0"},
      {"XML DOCUMENT ROOT", "L", {L(1)}, "1"},
      {"XML NODE COUNT", "L", {L(1)}, "8"},
      {"XML NODE NAME", "LL", {L(1), L(3)}, "enemy"},
      {"XML NODE VALUE", "LL", {L(1), L(4)}, "Grunt"},
      {"XML NODE TYPE", "LL", {L(1), L(2)}, "3"},
      {"XML NODE TEXT CONTENT", "LL", {L(1), L(3)}, "Grunt"},
      {"XML PARENT NODE", "LL", {L(1), L(4)}, "3"},
      {"XML CHILD NODE COUNT", "LL", {L(1), L(1)}, "6"},
      {"XML CHILD NODE", "LLL", {L(1), L(1), L(1)}, "2"},
      {"XML CHILD NODE INDEX", "LL", {L(1), L(5)}, "3"},
      {"XML FIND FIRST ELEMENT", "LLSSS", {L(1), L(1), S("enemy"), S(""), S("")}, "3"},
      {"XML FIND NEXT ELEMENT", "LL", {L(1), L(3)}, "6"},
      {"XML FIND NEXT ELEMENT", "LLSSS", {L(1), L(3), S(""), S("kind"), S("gem")}, "5"},
      {"XML ATTRIBUTE COUNT", "LL", {L(1), L(3)}, "2"},
      {"XML ATTRIBUTE NAME", "LLL", {L(1), L(3), L(1)}, "hp"},
      {"XML ATTRIBUTE VALUE", "LLL", {L(1), L(3), L(2)}, "orc"},
      {"XML ATTRIBUTE VALUE BY NAME", "LLS", {L(1), L(3), S("kind")}, "orc"},
      {"XML ATTRIBUTE VALUE BY NAME", "LLSS", {L(1), L(6), S("hp"), S("5")}, "5"},
      {"HAS XML ATTRIBUTE", "LLS", {L(1), L(7), S("hp")}, "1"},
      {"DELETE XML", "L", {L(1)}, ""},
      {"LOAD XML", "SLD", {S(level_.c_str()), L(2), D(0)}, ""},
  };
  // Collects the export each row reached; 26 distinct symbols show every entry, both forms of each
  // overloaded name included, was called.
  std::set<std::string> called;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + r.letters);
    runtime::CallResult result = host_.Call(r.name, r.letters, r.args);
    called.insert(host_.Entry(r.name, r.letters).symbol);
    // A string result must not be null even when empty, or the conversion below would fail.
    if (result.letter == 'S') {
      ASSERT_NE(result.text, nullptr);
    }
    // Renders the result by its return letter: text as is, L as a signed integer, D as an unsigned
    // word, any other letter as empty.
    std::string shown = result.letter == 'S' ? std::string(result.text)
                        : result.letter == 'L' ? std::to_string(result.integer)
                        : result.letter == 'D' ? std::to_string(result.word)
                                               : std::string();
    EXPECT_EQ(shown, r.expected);
  }
  EXPECT_EQ(called.size(), 26u);
  // The DELETE XML row emptied slot 1.
  EXPECT_EQ(host_.Word("XML EXIST", "L", {L(1)}), 0u);
  // Blanks kept in document 2: the comment's neighbours are text nodes.
  EXPECT_EQ(host_.Word("XML NODE TYPE", "LL", {L(2), L(2)}), 1u);
}

TEST_F(VorlithCommandsTest, SlotsFollowLoadsAndDeletes) {
  // 100 is the highest slot; loading it leaves its neighbour 99 empty.
  EXPECT_EQ(host_.Word("XML EXIST", "L", {L(100)}), 0u);
  host_.Load(level_, 100);
  EXPECT_EQ(host_.Word("XML EXIST", "L", {L(100)}), 1u);
  EXPECT_EQ(host_.Word("XML EXIST", "L", {L(99)}), 0u);

  // A failed load empties even an occupied slot; the error queries tell why.
  host_.Load(broken_, 100);
  EXPECT_EQ(host_.Word("XML EXIST", "L", {L(100)}), 0u);
  EXPECT_EQ(host_.Word("HAS XML ERROR", "", {}), 1u);
  EXPECT_NE(host_.Text("XML ERROR MESSAGE", "", {}), "");
  EXPECT_EQ(host_.Int("XML ERROR LINE NUMBER", "", {}), 3);
  EXPECT_GT(host_.Int("XML ERROR COLUMN NUMBER", "", {}), 0);

  // The record belongs to the latest load, whatever its slot.
  host_.Load(level_, 7);
  EXPECT_EQ(host_.Word("HAS XML ERROR", "", {}), 0u);
  runtime::CallResult message = host_.Call("XML ERROR MESSAGE", "", {});
  ASSERT_NE(message.text, nullptr);
  // An empty message is still an allocated runtime string, never a null.
  EXPECT_EQ(runtime::AllocatedSize(message.text), 1u);  // the terminator alone
  EXPECT_EQ(host_.Int("XML ERROR LINE NUMBER", "", {}), 0);
  EXPECT_EQ(host_.Int("XML ERROR COLUMN NUMBER", "", {}), 0);

  host_.Call("DELETE XML", "L", {L(7)});
  EXPECT_EQ(host_.Word("XML EXIST", "L", {L(7)}), 0u);
  host_.Call("DELETE XML", "L", {L(7)});  // an empty slot stays empty
  EXPECT_EQ(host_.Word("XML EXIST", "L", {L(7)}), 0u);
}

// An empty file opens, so it is no fatal case: the parse rejects it.
TEST_F(VorlithCommandsTest, AnEmptyFileIsAFailedParse) {
  // Slot 3 is occupied first, so the check shows the failed parse of the empty file clears it.
  host_.Load(level_, 3);
  host_.Load(WriteTestFile("empty.xml", ""), 3);
  EXPECT_EQ(host_.Word("XML EXIST", "L", {L(3)}), 0u);
  EXPECT_EQ(host_.Word("HAS XML ERROR", "", {}), 1u);
  EXPECT_NE(host_.Text("XML ERROR MESSAGE", "", {}), "");
}

TEST_F(VorlithCommandsTest, ASecondConstructorKeepsTheDocuments) {
  host_.Load(level_, 4);
  // A second constructor on a live host keeps slot 4 with all 8 nodes.
  host_.CallConstructor();
  EXPECT_EQ(host_.Word("XML EXIST", "L", {L(4)}), 1u);
  EXPECT_EQ(host_.Int("XML NODE COUNT", "L", {L(4)}), 8);
}

TEST_F(VorlithCommandsTest, DestructorEmptiesTheSlotsAndAConstructorStartsAgain) {
  // The destructor empties the slots, EXIST and DELETE still answer after it, and a new
  // constructor clears the error record and accepts loads again.
  host_.Load(level_, 4);
  host_.CallDestructor();
  EXPECT_EQ(host_.Word("XML EXIST", "L", {L(4)}), 0u);
  host_.Call("DELETE XML", "L", {L(4)});
  host_.CallConstructor();
  EXPECT_EQ(host_.Word("HAS XML ERROR", "", {}), 0u);
  host_.Load(level_, 4);
  EXPECT_EQ(host_.Int("XML NODE COUNT", "L", {L(4)}), 8);
}

TEST_F(VorlithCommandsTest, BadNodeChildAndAttributeNumbersGiveNeutralValues) {
  host_.Load(level_, 1);
  // The root has no parent and no index among siblings, so both give 0, the same as a bad number.
  EXPECT_EQ(host_.Int("XML PARENT NODE", "LL", {L(1), L(1)}), 0);
  EXPECT_EQ(host_.Int("XML CHILD NODE INDEX", "LL", {L(1), L(1)}), 0);
  // 9 is one past the last node, 8; the int32 extremes check that no arithmetic on the number
  // wraps into range.
  for (int32_t bad : {0, 9, -1, INT_MIN, INT_MAX}) {
    SCOPED_TRACE("node " + std::to_string(bad));
    EXPECT_EQ(host_.Word("XML NODE TYPE", "LL", {L(1), L(bad)}), 12u);
    EXPECT_EQ(host_.Int("XML CHILD NODE COUNT", "LL", {L(1), L(bad)}), -1);
    EXPECT_EQ(host_.Int("XML PARENT NODE", "LL", {L(1), L(bad)}), 0);
    EXPECT_EQ(host_.Int("XML CHILD NODE INDEX", "LL", {L(1), L(bad)}), 0);
    EXPECT_EQ(host_.Int("XML CHILD NODE", "LLL", {L(1), L(bad), L(1)}), 0);
    EXPECT_EQ(host_.Int("XML ATTRIBUTE COUNT", "LL", {L(1), L(bad)}), -1);
    EXPECT_EQ(host_.Word("HAS XML ATTRIBUTE", "LLS", {L(1), L(bad), S("kind")}), 0u);
    EXPECT_EQ(host_.Int("XML FIND FIRST ELEMENT", "LLSSS", {L(1), L(bad), S(""), S(""), S("")}), 0);
    EXPECT_EQ(host_.Int("XML FIND NEXT ELEMENT", "LL", {L(1), L(bad)}), 0);
    EXPECT_EQ(host_.Text("XML NODE NAME", "LL", {L(1), L(bad)}), "");
    EXPECT_EQ(host_.Text("XML NODE VALUE", "LL", {L(1), L(bad)}), "");
    EXPECT_EQ(host_.Text("XML NODE TEXT CONTENT", "LL", {L(1), L(bad)}), "");
    EXPECT_EQ(host_.Text("XML ATTRIBUTE NAME", "LLL", {L(1), L(bad), L(1)}), "");
    EXPECT_EQ(host_.Text("XML ATTRIBUTE VALUE", "LLL", {L(1), L(bad), L(1)}), "");
    EXPECT_EQ(host_.Text("XML ATTRIBUTE VALUE BY NAME", "LLS", {L(1), L(bad), S("kind")}), "");
    EXPECT_EQ(host_.Text("XML ATTRIBUTE VALUE BY NAME", "LLSS", {L(1), L(bad), S("kind"), S("d")}), "");
  }
  // The level has 6 children, so 7 is one past the last; 0 and negatives are bad because children
  // count from 1.
  for (int32_t bad : {0, 7, -1, INT_MIN}) EXPECT_EQ(host_.Int("XML CHILD NODE", "LLL", {L(1), L(1), L(bad)}), 0);
  // Node 3 has 2 attributes, so 3 is one past the last.
  for (int32_t bad : {0, 3, INT_MIN}) {
    EXPECT_EQ(host_.Text("XML ATTRIBUTE NAME", "LLL", {L(1), L(3), L(bad)}), "");
    EXPECT_EQ(host_.Text("XML ATTRIBUTE VALUE", "LLL", {L(1), L(3), L(bad)}), "");
  }
  // Text node 4 and element 8 without attributes.
  EXPECT_EQ(host_.Int("XML ATTRIBUTE COUNT", "LL", {L(1), L(4)}), -1);
  EXPECT_EQ(host_.Int("XML ATTRIBUTE COUNT", "LL", {L(1), L(8)}), 0);
  // Only an element gives the default: a text node answers empty, like a bad node.
  EXPECT_EQ(host_.Text("XML ATTRIBUTE VALUE BY NAME", "LLSS", {L(1), L(4), S("kind"), S("d")}), "");
  EXPECT_EQ(host_.Text("XML ATTRIBUTE VALUE BY NAME", "LLSS", {L(1), L(8), S("kind"), S("d")}), "d");
  // An element's own value is empty; its text lies in child node 4.
  EXPECT_EQ(host_.Text("XML NODE VALUE", "LL", {L(1), L(3)}), "");
  // The root has no element sibling after it, so the walk from 1 ends at 0.
  EXPECT_EQ(host_.Int("XML FIND NEXT ELEMENT", "LL", {L(1), L(1)}), 0);
}

TEST_F(VorlithCommandsTest, FindFirstAndNextWalkWithTheStoredCriteria) {
  host_.Load(level_, 1);
  // Right after a load the criteria are empty: the next element sibling.
  EXPECT_EQ(FindNext(3), 5);

  std::vector<int32_t> enemies;
  // Each find returns 0 when nothing is left, which ends the loop; the stored "enemy" carries the
  // walk from 3 to 6 and 7.
  for (int32_t n = FindFirst(1, "enemy", "", ""); n != 0; n = FindNext(n)) enemies.push_back(n);
  EXPECT_EQ(enemies, (std::vector<int32_t>{3, 6, 7}));

  std::vector<int32_t> tenHp;
  // Nodes 3 and 7 have hp=10; 6 has no hp at all.
  for (int32_t n = FindFirst(1, "", "hp", "10"); n != 0; n = FindNext(n)) tenHp.push_back(n);
  EXPECT_EQ(tenHp, (std::vector<int32_t>{3, 7}));

  // Any attribute with the value, exact case only.
  EXPECT_EQ(FindFirst(1, "", "", "troll"), 6);
  EXPECT_EQ(FindFirst(1, "", "", "Troll"), 0);

  // A bad parent finds nothing but still stores its criteria.
  EXPECT_EQ(FindFirst(0, "pickup", "", ""), 0);
  // With "pickup" stored, the next pickup after 3 is 5, and after 5 there is none.
  EXPECT_EQ(FindNext(3), 5);
  EXPECT_EQ(FindNext(5), 0);

  // The five-argument form replaces them for the calls after it.
  EXPECT_EQ(FindNextEx(3, "exit", "", ""), 8);
  EXPECT_EQ(FindNext(3), 8);

  // Criteria belong to their slot and go with a reload.
  host_.Load(level_, 2);
  // Document 2's criteria are empty after its load, so from 3 it gives the next element sibling,
  // 5, while document 1 keeps "exit" and still gives 8.
  EXPECT_EQ(host_.Int("XML FIND NEXT ELEMENT", "LL", {L(2), L(3)}), 5);
  EXPECT_EQ(FindNext(3), 8);
  // Reloading slot 1 clears its stored criteria, so FindNext(3) is back to 5.
  host_.Load(level_, 1);
  EXPECT_EQ(FindNext(3), 5);
}

TEST_F(VorlithCommandsTest, OldStringIsFreedOnceAndEveryResultIsARuntimeString) {
  // CallWithOldString hands the previous string result back as the runtime does; the command must
  // free it exactly once and return a new runtime string.
  host_.Load(level_, 1);
  const runtime::CommandEntry& name = host_.Entry("XML NODE NAME", "LL");
  // The first call has no old string to free.
  runtime::CallResult first = host_.Plugin().CallWithOldString(name, {L(1), L(1)}, nullptr);
  ASSERT_NE(first.text, nullptr);
  EXPECT_STREQ(first.text, "level");
  // A bad node number still frees the old string and returns a fresh empty one.
  runtime::CallResult second = host_.Plugin().CallWithOldString(name, {L(1), L(0)}, first.text);
  EXPECT_EQ(runtime::TimesFreed(first.text), 1u);
  ASSERT_NE(second.text, nullptr);
  EXPECT_TRUE(runtime::IsLiveString(second.text));
  EXPECT_EQ(runtime::AllocatedSize(second.text), 1u);
  // The last result belongs to the caller, which frees it here.
  runtime::FreeRuntimeString(second.text);
}

// The previous result may come back as an argument of the next call: it is
// read before it is freed.
TEST_F(VorlithCommandsTest, AnArgumentThatIsTheOldStringIsReadBeforeItIsFreed) {
  host_.Load(level_, 1);
  const runtime::CommandEntry& byName = host_.Entry("XML ATTRIBUTE VALUE BY NAME", "LLSS");
  runtime::CallResult kind = host_.Plugin().CallWithOldString(byName, {L(1), L(3), S("kind"), S("")}, nullptr);
  ASSERT_NE(kind.text, nullptr);
  ASSERT_STREQ(kind.text, "orc");
  // Node 8 lacks "kind": the default is the old string itself.
  runtime::CallResult fallback =
      host_.Plugin().CallWithOldString(byName, {L(1), L(8), S("kind"), S(kind.text)}, kind.text);
  EXPECT_EQ(runtime::TimesFreed(kind.text), 1u);
  ASSERT_NE(fallback.text, nullptr);
  EXPECT_STREQ(fallback.text, "orc");
  runtime::FreeRuntimeString(fallback.text);
}

}  // namespace
