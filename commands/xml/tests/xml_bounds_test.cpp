// What a hostile file may cost a load: bounded nesting, bounded expanded
// text, each refused as a failed load with a report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <xercesc/util/OutOfMemoryException.hpp>

#include "chunked_array.h"
#include "load_memory_budget.h"
#include "xml_parser.h"
#include "xml_test_files.h"

namespace {

class XmlBoundsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { parser_ = new XMLParser(); }
  static void TearDownTestSuite() {
    delete parser_;
    parser_ = nullptr;
  }
  std::unique_ptr<XMLDocument> LoadText(const std::string& name, const std::string& text) {
    return parser_->Load(WriteTestFile(name, text).c_str(), true);
  }
  const XMLErrorHandler& Record() { return parser_->ErrorRecord(); }

  static XMLParser* parser_;
};

XMLParser* XmlBoundsTest::parser_ = nullptr;

std::string Nested(size_t depth, const std::string& open, const std::string& close) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += open;
  for (size_t i = 0; i < depth; ++i) text += close;
  return text;
}

std::string Repeated(const std::string& piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

struct DepthCase {
  const char* label;
  std::string text;
  size_t depth;  // element nesting the text makes
};

TEST_F(XmlBoundsTest, NestingPastTheBoundIsRefusedWhereItHappens) {
  const size_t bound = kMaxElementDepth;
  const std::vector<DepthCase> cases = {
      {"at the bound", Nested(bound, "<e>", "</e>"), bound},
      {"one past", Nested(bound + 1, "<e>", "</e>"), bound + 1},
      {"prefixed names", "<p:e xmlns:p='urn:p'>" + Nested(bound, "<p:e>", "</p:e>") + "</p:e>", bound + 1},
      {"empty element one past", Nested(bound, "<e>", "</e>").insert(bound * 3, "<e/>"), bound + 1},
      // Nesting that entities build counts as written out.
      {"through an entity", "<!DOCTYPE e [<!ELEMENT e ANY><!ENTITY n '" + Nested(bound / 2 + 1, "<e>", "</e>") + "'>]><e>" +
                                Nested(bound / 2, "<e>", "</e>").insert(bound / 2 * 3, "&n;") + "</e>",
       bound + 2},
      // 1.4 MB deep: refused at the bound, not after the library's quadratic walk.
      {"two hundred thousand deep", Nested(200000, "<e>", "</e>"), 200000},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<XMLDocument> document = LoadText("deep.xml", c.text);
    if (c.depth <= bound) {
      ASSERT_TRUE(document) << Record().ErrorMessage();
      EXPECT_EQ(document->NodeCount(), static_cast<int32_t>(c.depth));
      EXPECT_EQ(document->GetParentIndex(static_cast<int32_t>(c.depth) - 1), static_cast<int32_t>(c.depth) - 2);
      continue;
    }
    EXPECT_FALSE(document);
    EXPECT_TRUE(Record().HasError());
    EXPECT_NE(Record().ErrorMessage().find(std::to_string(bound)), std::string::npos) << Record().ErrorMessage();
    EXPECT_EQ(Record().ErrorLine(), 1);
    // The report points near the element that went past (every case has it
    // within its first 1,400 characters), not at the file's end.
    EXPECT_GT(Record().ErrorColumn(), static_cast<int32_t>(bound) * 3);
    EXPECT_LT(Record().ErrorColumn(), 1400);
    EXPECT_GT(c.text.size(), 1700u);
  }
}

struct ExpansionCase {
  const char* label;
  std::string text;
  bool loads;
};

// One entity of 30,000 characters, used uses times in an attribute or as text.
std::string BigEntity(size_t uses, bool inAttribute) {
  std::string head = "<!DOCTYPE a [<!ELEMENT a (#PCDATA)><!ATTLIST a v CDATA #IMPLIED><!ENTITY big '" + std::string(30000, 'x') + "'>]>\n";
  std::string refs = Repeated("&big;", uses);
  return head + (inAttribute ? "<a v='" + refs + "'/>" : "<a>" + refs + "</a>");
}

// Parameter entities multiply tenfold per level inside a DTD beside the
// document (where they may stand inside declarations).
std::string ParameterEntityLevels(int levels) {
  std::string dtd = "<!ELEMENT a (#PCDATA)>\n<!ENTITY % p0 'xxxxxxxxxx'>\n";
  // Appended piece by piece: GCC 12 at -O3 for 32-bit code takes a chain of
  // "literal" + string for an overlapping copy (-Wrestrict).
  for (int i = 1; i <= levels; ++i) {
    dtd += "<!ENTITY % p";
    dtd += std::to_string(i);
    dtd += " '";
    dtd += Repeated("%p" + std::to_string(i - 1) + ";", 10);
    dtd += "'>\n";
  }
  dtd += "<!ENTITY all '%p" + std::to_string(levels) + ";'>\n";
  std::string name = "levels" + std::to_string(levels) + ".dtd";
  WriteTestFile(name, dtd);
  return "<!DOCTYPE a SYSTEM '" + name + "'>\n<a>&all;</a>";
}

TEST_F(XmlBoundsTest, ExpandedTextPastTheBoundIsRefused) {
  const std::vector<ExpansionCase> cases = {
      {"big entity in an attribute, 10,000 times", BigEntity(10000, true), false},
      {"big entity as text, 10,000 times", BigEntity(10000, false), false},
      {"big entity in an attribute, 100 times", BigEntity(100, true), true},
      {"parameter entities, nine levels", ParameterEntityLevels(9), false},
      {"parameter entities, three levels", ParameterEntityLevels(3), true},
  };
  for (const ExpansionCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<XMLDocument> document = LoadText("expanding.xml", c.text);
    if (c.loads) {
      ASSERT_TRUE(document) << Record().ErrorMessage();
      EXPECT_FALSE(Record().HasError());
      continue;
    }
    EXPECT_FALSE(document);
    EXPECT_TRUE(Record().HasError());
    EXPECT_NE(Record().ErrorMessage().find(std::to_string(LoadMemoryBound(c.text.size()))), std::string::npos)
        << Record().ErrorMessage();
    EXPECT_GT(Record().ErrorLine(), 0);
  }
  // What loads holds the whole text.
  std::unique_ptr<XMLDocument> document = LoadText("expanded.xml", BigEntity(100, true));
  ASSERT_TRUE(document) << Record().ErrorMessage();
  EXPECT_EQ(document->GetAttributeValueByName(0, "v").size(), 3000000u);
}

TEST(LoadMemoryBoundTest, ScalesWithTheFileBetweenAFloorAndACeiling) {
  struct Case {
    uint64_t fileSize;
    uint64_t bound;
  };
  const uint64_t atCeiling = kLoadMemoryCeiling / kLoadMemoryPerFileByte;
  const std::vector<Case> cases = {
      {0, kLoadMemoryFloor},
      {1000, kLoadMemoryFloor},
      {kLoadMemoryFloor / kLoadMemoryPerFileByte, kLoadMemoryFloor},
      {uint64_t{3} << 20, (uint64_t{3} << 20) * kLoadMemoryPerFileByte},
      {atCeiling, kLoadMemoryCeiling},
      {atCeiling + 1, kLoadMemoryCeiling},
      // Four million empty elements.
      {16000007, kLoadMemoryCeiling},
      {UINT64_MAX / 2, kLoadMemoryCeiling},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadMemoryBound(c.fileSize), c.bound) << c.fileSize;
}

TEST(LoadMemoryBudgetTest, RefusesPastTheLimitOnceAndCountsWhatIsHeld) {
  LoadMemoryBudget budget;
  budget.Arm(1000);
  void* a = budget.allocate(600);
  EXPECT_EQ(budget.Held(), 600u);
  EXPECT_THROW(budget.allocate(401), xercesc::OutOfMemoryException);
  EXPECT_TRUE(budget.Exceeded());
  // Past the stop, what the library frees or needs while unwinding goes through.
  void* b = budget.allocate(4000);
  EXPECT_EQ(budget.Held(), 4600u);
  budget.deallocate(a);
  budget.deallocate(b);
  budget.deallocate(nullptr);
  EXPECT_EQ(budget.Held(), 0u);
  budget.Arm(1000);
  EXPECT_FALSE(budget.Exceeded());
  void* c = budget.allocate(1000);
  budget.deallocate(c);
  // Left held on purpose: the budget frees it when it goes (the leak check of
  // the sanitizer build would report it otherwise).
  static_cast<char*>(budget.allocate(100))[99] = 1;
}

// Entity references make and drop scanner readers of one large size: a
// dropped block of that range serves the next request of its size, counts
// as given back, and the budget still refuses past its limit.
TEST(LoadMemoryBudgetTest, ReusesDroppedLargeBlocksOfTheSameSize) {
  const size_t large = 160 << 10;
  LoadMemoryBudget budget;
  budget.Arm(uint64_t{1} << 30);
  void* first = budget.allocate(large);
  budget.deallocate(first);
  EXPECT_EQ(budget.Held(), 0u);
  void* again = budget.allocate(large);
  EXPECT_EQ(again, first);
  EXPECT_EQ(budget.Held(), large);
  void* other = budget.allocate(large + 16);  // another size: a block of its own
  EXPECT_NE(other, first);
  static_cast<char*>(other)[large + 15] = 1;
  budget.deallocate(again);
  budget.deallocate(other);
  EXPECT_EQ(budget.Held(), 0u);
  // A spare never lets a request past the limit.
  budget.Arm(large);
  EXPECT_THROW(budget.allocate(large + 16), xercesc::OutOfMemoryException);
  // A block kept at the budget's end is freed with it (the sanitizer build's
  // leak check would report it otherwise).
}

TEST(ChunkedArrayTest, KeepsEveryElementInPlaceAsItGrows) {
  ChunkedArray<int> values;
  std::vector<const int*> addresses;
  for (int i = 0; i < 5000; ++i) {
    values.push_back(i * 3);
    addresses.push_back(&values[static_cast<size_t>(i)]);
  }
  ASSERT_EQ(values.size(), 5000u);
  for (int i = 0; i < 5000; ++i) {
    EXPECT_EQ(values[static_cast<size_t>(i)], i * 3);
    EXPECT_EQ(&values[static_cast<size_t>(i)], addresses[static_cast<size_t>(i)]) << i;
  }
  values.truncate(10);
  EXPECT_EQ(values.size(), 10u);
  values.push_back(-1);
  EXPECT_EQ(values.back(), -1);
  EXPECT_EQ(&values[10], addresses[10]);
}

}  // namespace
