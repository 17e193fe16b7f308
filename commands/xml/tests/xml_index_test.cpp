// The parser layer: what a load indexes, what it rejects and what the error
// record holds afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "xml_parser.h"
#include "xml_test_files.h"

namespace {

class XmlLoadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { parser_ = new XMLParser(); }
  static void TearDownTestSuite() {
    delete parser_;
    parser_ = nullptr;
  }

  std::unique_ptr<XMLDocument> LoadText(const std::string& name, const std::string& text, bool ignore = true) {
    return parser_->Load(WriteTestFile(name, text).c_str(), ignore);
  }
  const XMLErrorHandler& Record() { return parser_->ErrorRecord(); }

  static XMLParser* parser_;
};

XMLParser* XmlLoadTest::parser_ = nullptr;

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

// Entries must stand in pre-order with consistent parent and child links.
void ExpectIndexInvariants(const XMLDocument& document) {
  const auto& entries = document.NodeEntries();
  for (size_t i = 1; i < entries.size(); ++i) {
    const XMLNodeEntry& e = entries[i];
    ASSERT_GE(e.parentIndex, 0) << "entry " << i;
    ASSERT_LT(e.parentIndex, static_cast<int32_t>(i)) << "entry " << i;
    const auto& siblings = entries[static_cast<size_t>(e.parentIndex)].childIndexes;
    ASSERT_LT(static_cast<size_t>(e.indexInParent), siblings.size()) << "entry " << i;
    EXPECT_EQ(siblings[static_cast<size_t>(e.indexInParent)], static_cast<int32_t>(i)) << "entry " << i;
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
    std::unique_ptr<XMLDocument> document = LoadText("index.xml", c.text, c.ignoreWhitespaces);
    ASSERT_TRUE(document) << Record().ErrorMessage();
    ExpectIndexInvariants(*document);
    const auto& entries = document->NodeEntries();
    ASSERT_EQ(entries.size(), c.entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      EXPECT_EQ(entries[i].parentIndex, c.entries[i].parentIndex);
      EXPECT_EQ(entries[i].indexInParent, c.entries[i].indexInParent);
      EXPECT_EQ(entries[i].childIndexes, c.entries[i].childIndexes);
      EXPECT_EQ(document->GetNodeType(static_cast<int32_t>(i)), c.entries[i].nodeType);
      EXPECT_EQ(document->GetNodeName(static_cast<int32_t>(i)), c.entries[i].name);
    }
  }
}

TEST_F(XmlLoadTest, RecordIsEmptyBeforeAnyLoad) {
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

  ASSERT_TRUE(LoadText("third.xml", "<a/>"));
  EXPECT_FALSE(Record().HasError());
  EXPECT_EQ(Record().ErrorMessage(), "");
  EXPECT_EQ(Record().ErrorLine(), 0);
  EXPECT_EQ(Record().ErrorColumn(), 0);
}

TEST_F(XmlLoadTest, AMissingFileGivesNoDocument) {
  EXPECT_FALSE(parser_->Load((TestFolder() + "missing.xml").c_str(), true));
  EXPECT_FALSE(parser_->Load("", true));
}

TEST_F(XmlLoadTest, BackslashesSeparateFolders) {
  WriteTestFile("slashed.xml", "<slashed/>");
  std::string path = TestFolder();
  for (char& c : path) c = c == '/' ? '\\' : c;
  std::unique_ptr<XMLDocument> document = parser_->Load((path + "slashed.xml").c_str(), true);
  ASSERT_TRUE(document) << Record().ErrorMessage();
  EXPECT_EQ(document->GetNodeName(0), "slashed");
}

// The index and the text content walk with stacks of their own. (The library
// itself resolves namespace prefixes against every open element, so the parse
// of such a file takes seconds.)
TEST_F(XmlLoadTest, DeepNestingLoadsWithoutExhaustingTheStack) {
  constexpr int kDepth = 100000;
  std::string text;
  text.reserve(kDepth * 9);
  for (int i = 0; i < kDepth; ++i) text += "<e>x";
  for (int i = 0; i < kDepth; ++i) text += "</e>";
  std::unique_ptr<XMLDocument> document = LoadText("deep.xml", text);
  ASSERT_TRUE(document) << Record().ErrorMessage();
  ASSERT_EQ(document->NodeCount(), 2 * kDepth);
  ExpectIndexInvariants(*document);
  // Each element holds its text, then the next element.
  EXPECT_EQ(document->GetChildIndex(0, 1), 2);
  EXPECT_EQ(document->GetParentIndex(2 * kDepth - 1), 2 * kDepth - 2);
  EXPECT_EQ(document->GetChildCount(2 * kDepth - 2), 1);
  EXPECT_EQ(document->GetNodeTextContent(0), std::string(kDepth, 'x'));
}

// A file may not make the parser read other files.
TEST_F(XmlLoadTest, ExternalDtdAndEntitiesAreRefused) {
  WriteTestFile("outside.dtd", "<!ELEMENT a (#PCDATA)>\n<!ENTITY leak 'from outside'>");
  WriteTestFile("secret.txt", "secret");
  struct ExternalCase {
    const char* label;
    std::string text;
    const char* refused;  // named in the report
  };
  const std::vector<ExternalCase> cases = {
      {"external DTD", "<!DOCTYPE a SYSTEM 'outside.dtd'>\n<a>&leak;</a>", "outside.dtd"},
      {"external general entity", "<!DOCTYPE a [\n<!ENTITY x SYSTEM 'secret.txt'>\n]>\n<a>&x;</a>", "secret.txt"},
      {"external parameter entity", "<!DOCTYPE a [\n<!ENTITY % p SYSTEM 'outside.dtd'>\n%p;\n]>\n<a>&leak;</a>",
       "outside.dtd"},
      {"public DTD by file URL",
       "<!DOCTYPE a PUBLIC '-//Test//Outside//EN' 'file://" + TestFolder() + "outside.dtd'>\n<a>&leak;</a>",
       "outside.dtd"},
  };
  for (const ExternalCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(LoadText("external.xml", c.text));
    EXPECT_TRUE(Record().HasError());
    EXPECT_NE(Record().ErrorMessage().find(c.refused), std::string::npos) << Record().ErrorMessage();
  }
}

TEST_F(XmlLoadTest, EntityExpansionIsBounded) {
  std::string text = "<?xml version='1.0'?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 'lollollollollollollollollollol'>\n";
  for (int i = 1; i <= 9; ++i)
    text += "<!ENTITY lol" + std::to_string(i) + " '" + [&] {
      std::string refs;
      for (int k = 0; k < 10; ++k) refs += "&lol" + std::to_string(i - 1) + ";";
      return refs;
    }() + "'>\n";
  text += "]>\n<lolz>&lol9;</lolz>";
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(LoadText("laughs.xml", text));
  EXPECT_TRUE(Record().HasError());
  // Refused by the expansion limit, not by some other fault of the file.
  EXPECT_NE(Record().ErrorMessage().find(std::to_string(kEntityExpansionLimit)), std::string::npos)
      << Record().ErrorMessage();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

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
  std::unique_ptr<XMLDocument> valid = LoadText("valid.xml", std::string(head) + "size=' 12 '/>");
  ASSERT_TRUE(valid) << Record().ErrorMessage();
  // Datatype normalisation hands the value over as the schema type reads it.
  EXPECT_EQ(valid->GetAttributeValueByName(0, "size"), "12");

  EXPECT_FALSE(LoadText("invalid.xml", std::string(head) + "size='twelve'/>"));
  EXPECT_TRUE(Record().HasError());
  EXPECT_NE(Record().ErrorMessage().find("twelve"), std::string::npos) << Record().ErrorMessage();
}

}  // namespace
