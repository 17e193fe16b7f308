// Queries of a loaded document and the element search, by 0-based index.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "find_child_element.h"
#include "xml_parser.h"
#include "xml_test_files.h"

namespace {

// Index (blanks left out):
//  0 root(a="1" b="Two")      1 #text "lead"     2 #comment
//  3 item(name=x kind=A)      4 #text "hello"    5 sub    6 #text "deep"
//  7 item(name=y kind=B)      8 other(name=z kind=a)
//  9 item(kind=B)            10 #cdata-section "cd"    11 empty
constexpr const char* kDocument =
    "<root a='1' b='Two'>\n"
    "  lead\n"
    "  <!--note-->\n"
    "  <item name='x' kind='A'>hello<sub>deep</sub></item>\n"
    "  <item name='y' kind='B'/>\n"
    "  <other name='z' kind='a'/>\n"
    "  <item kind='B'/>\n"
    "  <![CDATA[cd]]>\n"
    "  <empty/>\n"
    "</root>";

// Shares one parsed copy of kDocument across every test in the suite, so the tests below only read
// it and must not change it.
class XmlQueryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    parser_ = new XMLParser();
    // The second argument true leaves blank text nodes out of the index, which is why the map
    // above skips them; release moves ownership into the raw static pointer that TearDownTestSuite
    // deletes.
    document_ = parser_->Load(WriteTestFile("queries.xml", kDocument).c_str(), true).release();
  }
  static void TearDownTestSuite() {
    // The document is deleted before the parser that produced it, the reverse of the order in
    // which they were created.
    delete document_;
    delete parser_;
  }
  // A failed load leaves document_ null, so this check stops each test with the parser's error
  // message instead of dereferencing null.
  void SetUp() override { ASSERT_TRUE(document_) << parser_->ErrorRecord().ErrorMessage(); }

  static XMLParser* parser_;
  static XMLDocument* document_;
};

XMLParser* XmlQueryTest::parser_ = nullptr;
XMLDocument* XmlQueryTest::document_ = nullptr;

TEST_F(XmlQueryTest, NodesAnswerFromTheIndexAndTheDom) {
  const XMLDocument& d = *document_;
  // Twelve is the entries 0 to 11 of the map above; the text that is only blanks between elements
  // is not counted.
  ASSERT_EQ(d.NodeCount(), 12);
  // One expected answer per query; -1 marks a value that does not apply, such as the root's parent
  // and position or the attribute count of a node that is not an element.
  struct Row {
    int32_t index;
    uint32_t type;
    const char* name;
    const char* value;
    int32_t parent;
    int32_t position;
    int32_t children;
    int32_t attributes;
  };
  // The type codes these rows expect are 0 for an element, 1 for text, 2 for CDATA and 3 for a
  // comment. Text 1 is not only blanks, so it keeps its surrounding new lines and indentation.
  // Elements report an empty value. Text and comments report -1 attributes, while elements without
  // attributes report 0.
  const std::vector<Row> rows = {
      {0, 0, "root", "", -1, -1, 8, 2},
      {1, 1, "#text", "\n  lead\n  ", 0, 0, 0, -1},
      {2, 3, "#comment", "note", 0, 1, 0, -1},
      {3, 0, "item", "", 0, 2, 2, 2},
      {4, 1, "#text", "hello", 3, 0, 0, -1},
      {5, 0, "sub", "", 3, 1, 1, 0},
      {10, 2, "#cdata-section", "cd", 0, 6, 0, -1},
      {11, 0, "empty", "", 0, 7, 0, 0},
  };
  for (const Row& r : rows) {
    // Adds the failing row's index to every failure message from this pass.
    SCOPED_TRACE("entry " + std::to_string(r.index));
    EXPECT_EQ(d.GetNodeType(r.index), r.type);
    EXPECT_EQ(d.GetNodeName(r.index), r.name);
    EXPECT_EQ(d.GetNodeValue(r.index), r.value);
    EXPECT_EQ(d.GetParentIndex(r.index), r.parent);
    EXPECT_EQ(d.GetIndexInParent(r.index), r.position);
    EXPECT_EQ(d.GetChildCount(r.index), r.children);
    EXPECT_EQ(d.GetAttributeCount(r.index), r.attributes);
  }
  // Positions count only indexed children. Root's position 7 is entry 11, the empty element,
  // because the blank text between root's children is not counted.
  EXPECT_EQ(d.GetChildIndex(0, 0), 1);
  EXPECT_EQ(d.GetChildIndex(0, 7), 11);
  // Item's position 1 is sub at entry 5, after the text "hello" at position 0.
  EXPECT_EQ(d.GetChildIndex(3, 1), 5);
}

TEST_F(XmlQueryTest, TextContentTakesAllDescendantTextButNoComments) {
  // Item 3 joins its own text with that of its descendant sub, giving "hellodeep".
  EXPECT_EQ(document_->GetNodeTextContent(3), "hellodeep");
  EXPECT_EQ(document_->GetNodeTextContent(4), "hello");
  // A comment node's text content is its own data.
  EXPECT_EQ(document_->GetNodeTextContent(2), "note");
  // White space that the index left out is still part of the element's text.
  EXPECT_EQ(document_->GetNodeTextContent(0),
            "\n  lead\n  \n  hellodeep\n  \n  \n  \n  cd\n  \n");
}

TEST_F(XmlQueryTest, AttributesByPositionAndByName) {
  const XMLDocument& d = *document_;
  // Attribute positions follow the order in the source: a, then b.
  EXPECT_EQ(d.GetAttributeName(0, 0), "a");
  EXPECT_EQ(d.GetAttributeValue(0, 0), "1");
  EXPECT_EQ(d.GetAttributeName(0, 1), "b");
  EXPECT_EQ(d.GetAttributeValue(0, 1), "Two");
  EXPECT_EQ(d.GetAttributeValueByName(3, "kind"), "A");
  EXPECT_TRUE(d.HasAttribute(3, "name"));
  EXPECT_FALSE(d.HasAttribute(3, "Name"));  // names match exactly
  EXPECT_EQ(d.GetAttributeValueByNameDef(3, "kind", "dflt"), "A");
  // A name that the element lacks returns the given default.
  EXPECT_EQ(d.GetAttributeValueByNameDef(3, "missing", "dflt"), "dflt");
  // An element without attributes still has a map, so the default applies.
  EXPECT_EQ(d.GetAttributeValueByNameDef(11, "missing", "dflt"), "dflt");
}

// Every out-of-range index and position gets the neutral value, never a crash.
TEST_F(XmlQueryTest, BadIndexesAndPositionsGiveNeutralValues) {
  const XMLDocument& d = *document_;
  // 12 equals NodeCount, the first index past the end; INT_MIN and INT_MAX check that the extremes
  // do not wrap back into range.
  for (int32_t bad : {-1, 12, 13, INT_MIN, INT_MAX}) {
    SCOPED_TRACE("index " + std::to_string(bad));
    // 12 is the type code returned for an index that names no node.
    EXPECT_EQ(d.GetNodeType(bad), 12u);
    EXPECT_EQ(d.GetParentIndex(bad), -1);
    EXPECT_EQ(d.GetIndexInParent(bad), -1);
    EXPECT_EQ(d.GetChildCount(bad), -1);
    EXPECT_EQ(d.GetChildIndex(bad, 0), -1);
    EXPECT_EQ(d.GetAttributeCount(bad), -1);
    EXPECT_EQ(d.GetNodeName(bad), "");
    EXPECT_EQ(d.GetNodeValue(bad), "");
    EXPECT_EQ(d.GetNodeTextContent(bad), "");
    EXPECT_EQ(d.GetAttributeName(bad, 0), "");
    EXPECT_EQ(d.GetAttributeValue(bad, 0), "");
    EXPECT_EQ(d.GetAttributeValueByName(bad, "a"), "");
    // For an index that names no node, the default is not returned; only an element that lacks the
    // attribute gets it.
    EXPECT_EQ(d.GetAttributeValueByNameDef(bad, "a", "dflt"), "");
    EXPECT_FALSE(d.HasAttribute(bad, "a"));
    // The search takes the bad index as its parent and finds nothing.
    EXPECT_EQ(FindChildElement(d, bad, 0, "", "", ""), -1);
  }
  // Root has 8 children, so position 8 is one past its last child.
  for (int32_t badPosition : {-1, 8, INT_MIN, INT_MAX}) EXPECT_EQ(d.GetChildIndex(0, badPosition), -1);
  // Root has the attributes a and b, so position 2 is one past them.
  for (int32_t badPosition : {-1, 2, INT_MAX}) {
    EXPECT_EQ(d.GetAttributeName(0, badPosition), "");
    EXPECT_EQ(d.GetAttributeValue(0, badPosition), "");
  }
  // A text node has no attribute map: no count, no default.
  EXPECT_EQ(d.GetAttributeName(1, 0), "");
  EXPECT_EQ(d.GetAttributeValueByName(1, "a"), "");
  EXPECT_EQ(d.GetAttributeValueByNameDef(1, "a", "dflt"), "");
  EXPECT_FALSE(d.HasAttribute(1, "a"));
}

// One search call and its expected result. An empty elementName, attribName or attribValue leaves
// that criterion out.
struct SearchCase {
  const char* label;
  int32_t parent;
  int32_t start;
  const char* elementName;
  const char* attribName;
  const char* attribValue;
  int32_t position;  // child position found, -1 for none
};

TEST_F(XmlQueryTest, FindChildElementCombinesItsCriteria) {
  // Children of root by position: 0 text, 1 comment, 2 item x/A, 3 item y/B,
  // 4 other z/a, 5 item -/B, 6 cdata, 7 empty.
  const std::vector<SearchCase> cases = {
      {"no criteria passes over text and comment", 0, 0, "", "", "", 2},
      {"no criteria from a later start", 0, 3, "", "", "", 3},
      {"name", 0, 0, "other", "", "", 4},
      {"name from after the first match", 0, 3, "item", "", "", 3},
      {"name from after the second match", 0, 4, "item", "", "", 5},
      {"name not present", 0, 0, "nothing", "", "", -1},
      {"names are case-sensitive", 0, 0, "ITEM", "", "", -1},
      {"attribute name", 0, 0, "", "name", "", 2},
      {"attribute name the last item lacks", 0, 4, "item", "name", "", -1},
      {"attribute name and value", 0, 0, "", "kind", "B", 3},
      {"element, attribute name and value", 0, 0, "item", "name", "y", 3},
      {"value of another attribute does not count", 0, 0, "", "name", "B", -1},
      {"any attribute with the value", 0, 0, "", "", "z", 4},
      {"values are case-sensitive", 0, 0, "", "", "b", -1},
      {"value case that does match", 0, 0, "", "", "a", 4},
      {"element and any attribute value", 0, 0, "item", "", "B", 3},
      {"start at the last child", 0, 7, "", "", "", 7},
      {"start at the child count", 0, 8, "", "", "", -1},
      {"start past the child count", 0, 9, "", "", "", -1},
      {"negative start", 0, -1, "", "", "", -1},
      {"parent without children", 11, 0, "", "", "", -1},
      {"direct children only", 0, 0, "sub", "", "", -1},
  };
  // Each case searches the direct children of parent from position start and expects the position
  // of the first element that meets every given criterion.
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FindChildElement(*document_, c.parent, c.start, c.elementName, c.attribName, c.attribValue),
              c.position);
  }
}

}  // namespace

namespace {

// Names and values pass the library's 16-bit text both ways; on this
// platform the library's local code page is UTF-8.
TEST(XmlTextTest, NonAsciiTextSurvivesBothDirections) {
  // A parser of its own, apart from the suite's shared one.
  XMLParser parser;
  // The file declares UTF-8, and its element name, attribute name, attribute value and text all
  // contain multi-byte sequences.
  std::unique_ptr<XMLDocument> document = parser.Load(
      WriteTestFile("text.xml", "<?xml version='1.0' encoding='UTF-8'?>\n"
                                "<k\xC3\xA4rte><ort na\xC3\xAFve='caf\xC3\xA9'>\xE2\x82\xAC 5</ort></k\xC3\xA4rte>")
          .c_str(),
      true);
  ASSERT_TRUE(document) << parser.ErrorRecord().ErrorMessage();
  // Entry 0 is the document element; its name comes back as the same UTF-8 bytes.
  EXPECT_EQ(document->GetNodeName(0), "k\xC3\xA4rte");
  // Entry 1 is the only child element, so attribute position 0 is its single attribute.
  EXPECT_EQ(document->GetAttributeName(1, 0), "na\xC3\xAFve");
  EXPECT_EQ(document->GetAttributeValueByName(1, "na\xC3\xAFve"), "caf\xC3\xA9");
  EXPECT_EQ(document->GetNodeTextContent(1), "\xE2\x82\xAC 5");
  // The multi-byte name and value also work as search criteria and find the child at position 0.
  EXPECT_EQ(FindChildElement(*document, 0, 0, "ort", "na\xC3\xAFve", "caf\xC3\xA9"), 0);
  // A value that is not the same byte for byte does not match.
  EXPECT_EQ(FindChildElement(*document, 0, 0, "ort", "", "cafe"), -1);
}

}  // namespace
