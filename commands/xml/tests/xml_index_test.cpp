// The parser layer: what a load indexes, what it rejects and what the error
// record holds afterwards.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "processor_seconds.h"
#include "xml_parser.h"
#include "xml_test_files.h"

namespace {

// Like the grammar tests, one parser serves the whole suite, and each test reads the record of its
// own last load.
class XmlLoadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { parser_ = new XMLParser(); }
  static void TearDownTestSuite() {
    delete parser_;
    parser_ = nullptr;
  }

  // WriteTestFile's returned path is a temporary that lives to the end of the full expression, so
  // c_str() stays valid through Load. ignore is passed as Load's second argument; the index cases
  // pair it with whether blank text is kept.
  std::unique_ptr<XMLDocument> LoadText(const std::string& name, const std::string& text, bool ignore = true) {
    return parser_->Load(WriteTestFile(name, text).c_str(), ignore);
  }
  // A reference into the shared parser's record, so it always reflects whichever load ran last.
  const XMLErrorHandler& Record() { return parser_->ErrorRecord(); }

  static XMLParser* parser_;
};

XMLParser* XmlLoadTest::parser_ = nullptr;

// Entry 0 is the document element; its parentIndex and indexInParent are -1.
struct ExpectedEntry {
  int32_t parentIndex;
  int32_t indexInParent;
  std::vector<int32_t> childIndexes;
  uint32_t nodeType;
  const char* name;
};

struct IndexCase {
  const char* label;
  const char* text;
  bool ignoreWhitespaces;
  std::vector<ExpectedEntry> entries;
};

// Collects the children through GetChildCount and GetChildIndex, so the comparison exercises the
// public accessors.
std::vector<int32_t> ChildIndexes(const XMLDocument& document, int32_t index) {
  std::vector<int32_t> children;
  for (int32_t p = 0; p < document.GetChildCount(index); ++p) children.push_back(document.GetChildIndex(index, p));
  return children;
}

// Entries must stand in pre-order with consistent parent and child links.
void ExpectIndexInvariants(const XMLDocument& document) {
  // Starts at 1 because entry 0 has no parent. A parent index below the entry's own index is what
  // pre-order shows.
  for (int32_t i = 1; i < document.NodeCount(); ++i) {
    const XMLNodeEntry& e = document.Entry(i);
    ASSERT_GE(e.parentIndex, 0) << "entry " << i;
    ASSERT_LT(e.parentIndex, i) << "entry " << i;
    ASSERT_LT(e.indexInParent, document.GetChildCount(e.parentIndex)) << "entry " << i;
    // The link must hold both ways: the child's position in its parent must lead back to the child
    // itself.
    EXPECT_EQ(document.GetChildIndex(e.parentIndex, e.indexInParent), i) << "entry " << i;
  }
}

TEST_F(XmlLoadTest, IndexHoldsTheDocumentElementAndItsDescendantsInPreOrder) {
  const std::vector<IndexCase> cases = {
      {"blanks left out", "<a> <b/> </a>", true, {{-1, -1, {1}, 0, "a"}, {0, 0, {}, 0, "b"}}},
      {"blanks kept",
       "<a> <b/> </a>",
       false,
       {{-1, -1, {1, 2, 3}, 0, "a"}, {0, 0, {}, 1, "#text"}, {0, 1, {}, 0, "b"}, {0, 2, {}, 1, "#text"}}},
      {"tabs and line ends are blanks", "<a>\t\r\n<b/>\n</a>", true, {{-1, -1, {1}, 0, "a"}, {0, 0, {}, 0, "b"}}},
      {"CDATA of blanks stays", "<a><![CDATA[   ]]></a>", true,
       {{-1, -1, {1}, 0, "a"}, {0, 0, {}, 2, "#cdata-section"}}},
      {"comment and instruction outside the element are not indexed", "<!--before--><?pi data?><a/><!--after-->",
       true, {{-1, -1, {}, 0, "a"}}},
      {"comment and instruction inside are", "<a><!--c--><?pi data?></a>", true,
       {{-1, -1, {1, 2}, 0, "a"}, {0, 0, {}, 3, "#comment"}, {0, 1, {}, 7, "pi"}}},
      {"nesting in document order",
       "<a><b><c/>t</b><d/></a>",
       true,
       {{-1, -1, {1, 4}, 0, "a"}, {0, 0, {2, 3}, 0, "b"}, {1, 0, {}, 0, "c"}, {1, 1, {}, 1, "#text"},
        {0, 1, {}, 0, "d"}}},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case rewrites index.xml before loading it.
    std::unique_ptr<XMLDocument> document = LoadText("index.xml", c.text, c.ignoreWhitespaces);
    ASSERT_TRUE(document) << Record().ErrorMessage();
    ExpectIndexInvariants(*document);
    // An ASSERT, so the per-entry loop below never indexes past the entries expected.
    ASSERT_EQ(static_cast<size_t>(document->NodeCount()), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      const XMLNodeEntry& entry = document->Entry(static_cast<int32_t>(i));
      EXPECT_EQ(entry.parentIndex, c.entries[i].parentIndex);
      EXPECT_EQ(entry.indexInParent, c.entries[i].indexInParent);
      EXPECT_EQ(ChildIndexes(*document, static_cast<int32_t>(i)), c.entries[i].childIndexes);
      EXPECT_EQ(document->GetNodeType(static_cast<int32_t>(i)), c.entries[i].nodeType);
      EXPECT_EQ(document->GetNodeName(static_cast<int32_t>(i)), c.entries[i].name);
    }
  }
}

TEST_F(XmlLoadTest, RecordIsEmptyBeforeAnyLoad) {
  // A parser of its own, since the suite's shared parser may already hold a record from an earlier
  // test.
  XMLParser fresh;
  EXPECT_FALSE(fresh.ErrorRecord().HasError());
  EXPECT_EQ(fresh.ErrorRecord().ErrorMessage(), "");
  EXPECT_EQ(fresh.ErrorRecord().ErrorLine(), 0);
  EXPECT_EQ(fresh.ErrorRecord().ErrorColumn(), 0);
}

struct RejectCase {
  const char* label;
  const char* text;
  int32_t line;  // where the last report points
};

TEST_F(XmlLoadTest, AnyReportRejectsTheDocumentAndIsRecordedWithItsPlace) {
  const std::vector<RejectCase> cases = {
      {"unclosed element", "<a>\n<b>\n</a>", 3},
      {"two document elements", "<a/>\n<b/>", 2},
      {"undeclared entity", "<a>\n &nothing;</a>", 2},
      // A repeated attribute list is only a warning, and still rejects.
      {"warning", "<?xml version='1.0'?>\n<!DOCTYPE a [\n<!ELEMENT a EMPTY>\n<!ATTLIST a x CDATA #IMPLIED>\n"
                  "<!ATTLIST a x CDATA #IMPLIED>\n]>\n<a/>", 5},
  };
  for (const RejectCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(LoadText("bad.xml", c.text));
    EXPECT_TRUE(Record().HasError());
    EXPECT_NE(Record().ErrorMessage(), "");
    EXPECT_EQ(Record().ErrorLine(), c.line) << Record().ErrorMessage();
    EXPECT_GT(Record().ErrorColumn(), 0);
  }
}

TEST_F(XmlLoadTest, EachLoadReplacesTheRecord) {
  ASSERT_FALSE(LoadText("first.xml", "<a>\n<b></a>"));
  std::string firstMessage = Record().ErrorMessage();
  ASSERT_TRUE(Record().HasError());

  ASSERT_FALSE(LoadText("second.xml", "<a/><b/>"));
  EXPECT_TRUE(Record().HasError());
  EXPECT_NE(Record().ErrorMessage(), firstMessage);
  EXPECT_EQ(Record().ErrorLine(), 1);

  // A successful load resets message, line and column to the empty state of a fresh parser.
  ASSERT_TRUE(LoadText("third.xml", "<a/>"));
  EXPECT_FALSE(Record().HasError());
  EXPECT_EQ(Record().ErrorMessage(), "");
  EXPECT_EQ(Record().ErrorLine(), 0);
  EXPECT_EQ(Record().ErrorColumn(), 0);
}

TEST_F(XmlLoadTest, AMissingFileGivesNoDocument) {
  EXPECT_FALSE(parser_->Load((TestFolder() + "missing.xml").c_str(), true));
  // Both a missing file and an empty path give no document; only the absent result is checked.
  EXPECT_FALSE(parser_->Load("", true));
}

TEST_F(XmlLoadTest, BackslashesSeparateFolders) {
  WriteTestFile("slashed.xml", "<slashed/>");
  std::string path = TestFolder();
  // Every forward slash in the folder path becomes a backslash; the load must still find the file
  // written through the forward-slash path.
  for (char& c : path) c = c == '/' ? '\\' : c;
  std::unique_ptr<XMLDocument> document = parser_->Load((path + "slashed.xml").c_str(), true);
  ASSERT_TRUE(document) << Record().ErrorMessage();
  EXPECT_EQ(document->GetNodeName(0), "slashed");
}

// The index and the text content walk with stacks of their own, at the
// deepest nesting a load accepts.
TEST_F(XmlLoadTest, DeepestAcceptedNestingIndexesInPreOrder) {
  constexpr int kDepth = static_cast<int>(kMaxElementDepth);
  std::string text;
  // kDepth elements, each holding the text x and then the next element, so there are 2 * kDepth
  // nodes. Example: kDepth 2 gives e, x, e, x in pre-order.
  for (int i = 0; i < kDepth; ++i) text += "<e>x";
  for (int i = 0; i < kDepth; ++i) text += "</e>";
  std::unique_ptr<XMLDocument> document = LoadText("deep.xml", text);
  ASSERT_TRUE(document) << Record().ErrorMessage();
  ASSERT_EQ(document->NodeCount(), 2 * kDepth);
  ExpectIndexInvariants(*document);
  // Each element holds its text, then the next element.
  EXPECT_EQ(document->GetChildIndex(0, 1), 2);
  // The last entry is the innermost text, the child of the innermost element that comes just
  // before it.
  EXPECT_EQ(document->GetParentIndex(2 * kDepth - 1), 2 * kDepth - 2);
  EXPECT_EQ(document->GetChildCount(2 * kDepth - 2), 1);
  // The text content joins every descendant text in document order, so it is kDepth letters x.
  EXPECT_EQ(document->GetNodeTextContent(0), std::string(kDepth, 'x'));
}

// Child lists of many lengths side by side, across the blocks the index
// grows by.
TEST_F(XmlLoadTest, WideAndMixedChildListsStayInDocumentOrder) {
  std::string text = "<r>";
  // Child c number i holds i % 5 g elements, so the list lengths cycle through 0 to 4.
  for (int i = 0; i < 3000; ++i) {
    text += "<c>";
    for (int k = 0; k < i % 5; ++k) text += "<g/>";
    text += "</c>";
  }
  text += "</r>";
  std::unique_ptr<XMLDocument> document = LoadText("wide.xml", text);
  ASSERT_TRUE(document) << Record().ErrorMessage();
  ExpectIndexInvariants(*document);
  ASSERT_EQ(document->GetChildCount(0), 3000);
  // In pre-order each c is followed directly by its g children, so the next c sits 1 + i % 5
  // further on. Example: c0 at 1 has none, c1 at 2 has a g at 3, and c2 is at 4.
  int32_t expected = 1;
  for (int32_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(document->GetChildIndex(0, i), expected) << i;
    ASSERT_EQ(document->GetChildCount(expected), i % 5) << i;
    for (int32_t k = 0; k < i % 5; ++k) ASSERT_EQ(document->GetChildIndex(expected, k), expected + 1 + k);
    expected += 1 + i % 5;
  }
  // expected has now counted the root, 3000 c elements and every g.
  EXPECT_EQ(document->NodeCount(), expected);
}

TEST_F(XmlLoadTest, EntityExpansionIsBounded) {
  // lol0 holds ten copies of lol, and each lol_i refers to lol_(i-1) ten times. Fully expanded,
  // lol9 would be 10^9 copies.
  std::string text = "<?xml version='1.0'?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 'lollollollollollollollollollol'>\n";
  for (int i = 1; i <= 9; ++i)
    text += "<!ENTITY lol" + std::to_string(i) + " '" + [&] {
      std::string refs;
      for (int k = 0; k < 10; ++k) refs += "&lol" + std::to_string(i - 1) + ";";
      return refs;
    }() + "'>\n";
  // The single reference in the document element would set off the whole expansion.
  text += "]>\n<lolz>&lol9;</lolz>";
  std::clock_t start = std::clock();
  EXPECT_FALSE(LoadText("laughs.xml", text));
  EXPECT_TRUE(Record().HasError());
  // Refused by the expansion limit, not by some other fault of the file.
  EXPECT_NE(Record().ErrorMessage().find(std::to_string(kEntityExpansionLimit)), std::string::npos)
      << Record().ErrorMessage();
  // A processor-time bound: the refusal must come before any large part of the expansion is done.
  EXPECT_LT(ProcessorSecondsSince(start), 30.0);

  // A few internal entities are fine.
  std::unique_ptr<XMLDocument> document =
      LoadText("entities.xml", "<!DOCTYPE a [<!ELEMENT a (#PCDATA)><!ENTITY who 'world'>]><a>hello &who;</a>");
  ASSERT_TRUE(document) << Record().ErrorMessage();
  EXPECT_EQ(document->GetNodeTextContent(0), "hello world");
}

TEST_F(XmlLoadTest, SchemasNamedByTheDocumentStillValidate) {
  WriteTestFile("level.xsd",
                "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
                " <xs:element name='level'><xs:complexType>\n"
                "  <xs:attribute name='size' type='xs:int' use='required'/>\n"
                " </xs:complexType></xs:element>\n"
                "</xs:schema>");
  const char* head = "<level xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                     "xsi:noNamespaceSchemaLocation='level.xsd' ";
  // The value has blanks around the digits; xs:int collapses whitespace.
  std::unique_ptr<XMLDocument> valid = LoadText("valid.xml", std::string(head) + "size=' 12 '/>");
  ASSERT_TRUE(valid) << Record().ErrorMessage();
  // Datatype normalisation hands the value over as the schema type reads it.
  EXPECT_EQ(valid->GetAttributeValueByName(0, "size"), "12");

  EXPECT_FALSE(LoadText("invalid.xml", std::string(head) + "size='twelve'/>"));
  EXPECT_TRUE(Record().HasError());
  // The report must quote the rejected value, which shows the schema datatype, not
  // well-formedness, refused the document.
  EXPECT_NE(Record().ErrorMessage().find("twelve"), std::string::npos) << Record().ErrorMessage();
}

}  // namespace
