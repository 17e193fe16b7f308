// What a crafted document or schema costs a load: names that crowd one bucket
// of the library's tables, a type with huge enumerations, a schema of many
// definitions of one name, an index beyond the load's bound. Each refused as
// a failed load with a report, in processor time that grows with the input
// alone.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLString.hpp>

#include "chunked_array.h"
#include "grammar_bounds.h"
#include "load_memory_budget.h"
#include "name_flood_guard.h"
#include "processor_seconds.h"
#include "schema_prescan.h"
#include "xml_parser.h"
#include "xml_test_files.h"

namespace {

// count names of the form prefix + number, all in one bucket of a table of
// modulus buckets under the library's own hash.
std::vector<std::string> NamesInOneBucket(const std::string& prefix, size_t count, XMLSize_t modulus) {
  std::vector<std::string> names;
  XMLSize_t wanted = 0;
  for (size_t i = 0; names.size() < count; ++i) {
    std::string name = prefix + std::to_string(i);
    std::u16string wide(name.begin(), name.end());
    XMLSize_t bucket = xercesc::XMLString::hash(wide.c_str(), modulus);
    if (names.empty()) wanted = bucket;
    if (bucket == wanted) names.push_back(name);
  }
  return names;
}

std::vector<std::string> Numbered(const std::string& prefix, size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

std::string Joined(const std::vector<std::string>& names, const std::string& before, const std::string& after) {
  std::string text;
  for (const std::string& name : names) text += before + name + after;
  return text;
}

const char* kSchemaHead = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
std::string SchemaDocument(const std::string& schemaFile, const std::string& body) {
  return "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:noNamespaceSchemaLocation='" + schemaFile +
         "'>" + body + "</r>";
}

struct Case {
  const char* label;
  std::function<std::string()> make;  // writes the files beside it, gives the document text
  bool loads;
  std::string refusal;  // a part of the report's text when it does not load
  double seconds;       // processor time the load may take at most
};

class XmlCostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { parser_ = new XMLParser(); }
  static void TearDownTestSuite() {
    delete parser_;
    parser_ = nullptr;
  }
  static void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      const std::string path = WriteTestFile("cost.xml", c.make());
      std::clock_t start = std::clock();
      std::unique_ptr<XMLDocument> document = parser_->Load(path.c_str(), true);
      const double seconds = ProcessorSecondsSince(start);
      const XMLErrorHandler& record = parser_->ErrorRecord();
      if (c.loads) {
        EXPECT_TRUE(document) << record.ErrorMessage();
      } else {
        EXPECT_FALSE(document);
        EXPECT_TRUE(record.HasError());
        EXPECT_NE(record.ErrorMessage().find(c.refusal), std::string::npos) << record.ErrorMessage();
      }
      EXPECT_LT(seconds, c.seconds);
    }
  }
  static XMLParser* parser_;
};

XMLParser* XmlCostTest::parser_ = nullptr;

const size_t kBound = kMaxNamesPerBucket;

TEST_F(XmlCostTest, NamesThatCrowdOneBucketOfTheLibrarysTablesAreRefused) {
  const std::string crowded = "too many distinct names";
  auto elements = [](const std::vector<std::string>& names) { return "<r>" + Joined(names, "<", "/>") + "</r>"; };
  auto attributes = [](const std::vector<std::string>& names) { return "<r>" + Joined(names, "<e ", "=''/>") + "</r>"; };
  auto entities = [](const std::vector<std::string>& names) {
    return "<!DOCTYPE r [<!ELEMENT r ANY>" + Joined(names, "<!ENTITY ", " 'x'>") + "]><r/>";
  };
  auto namespaces = [](size_t count) {
    std::string text = "<r>";
    for (size_t i = 0; i < count; ++i) text += "<a xmlns='urn:n" + std::to_string(i) + "'/>";
    return text + "</r>";
  };
  // The document's name pool has 257 buckets, the scanner's table of
  // undeclared elements 29, a document type's entity map 193.
  Check({
      {"element names in one pool bucket, at the bound", [&] { return elements(NamesInOneBucket("e", kBound, 257)); },
       true, "", 10},
      {"one past", [&] { return elements(NamesInOneBucket("e", kBound + 1, 257)); }, false, crowded, 10},
      {"element names in one bucket of undeclared elements, at the bound",
       [&] { return elements(NamesInOneBucket("u", kBound, 29)); }, true, "", 10},
      {"one past", [&] { return elements(NamesInOneBucket("u", kBound + 1, 29)); }, false, crowded, 10},
      {"attribute names in one pool bucket", [&] { return attributes(NamesInOneBucket("a", kBound + 1, 257)); },
       false, crowded, 10},
      {"entity names in one bucket of the entity map", [&] { return entities(NamesInOneBucket("n", kBound + 1, 193)); },
       false, crowded, 10},
      {"entity names at the bound", [&] { return entities(NamesInOneBucket("n", kBound, 193)); }, true, "", 10},
      {"one element name in many namespaces", [&] { return namespaces(kBound + 1); }, false, crowded, 10},
      {"one element name in a few namespaces", [&] { return namespaces(kBound / 2); }, true, "", 10},
      // Names as a large document has them load.
      {"two thousand element names", [&] { return elements(Numbered("item", 2000)); }, true, "", 10},
      {"five thousand attribute names", [&] { return attributes(Numbered("key", 5000)); }, true, "", 10},
      // The library alone spends the square of the count on these; refused,
      // they cost the reading of the file (slow only under emulation).
      {"a hundred thousand element names", [&] { return elements(Numbered("n", 100000)); }, false, crowded, 10},
      {"a hundred thousand attribute names", [&] { return attributes(Numbered("a", 100000)); }, false, crowded, 10},
      {"a hundred thousand entity declarations", [&] { return entities(Numbered("e", 100000)); }, false, crowded, 10},
  });
}

TEST_F(XmlCostTest, SchemasThatWouldCostTheSquareOfTheirSizeAreRefused) {
  auto write = [](const std::string& name, const std::string& text) {
    WriteTestFile(name, text);
    return name;
  };
  // A type of count enumeration values and a document of uses values of it.
  auto enumeration = [&](size_t count, size_t uses) {
    std::string schema = std::string(kSchemaHead) + "<xs:simpleType name='t'><xs:restriction base='xs:string'>";
    for (size_t i = 0; i < count; ++i) schema += "<xs:enumeration value='v" + std::to_string(i) + "'/>";
    schema += "</xs:restriction></xs:simpleType><xs:element name='r'><xs:complexType><xs:sequence>"
              "<xs:element name='v' type='t' maxOccurs='unbounded'/></xs:sequence></xs:complexType></xs:element>"
              "</xs:schema>";
    std::string body;
    for (size_t i = 0; i < uses; ++i) body += "<v>v" + std::to_string(count - 1 - i % count) + "</v>";
    return SchemaDocument(write("enumeration.xsd", schema), body);
  };
  // Local element declarations of one name in count types.
  auto localElements = [&](size_t count) {
    std::string schema = kSchemaHead;
    for (size_t i = 0; i < count; ++i)
      schema += "<xs:complexType name='t" + std::to_string(i) + "'><xs:sequence><xs:element name='id'/>"
                "</xs:sequence></xs:complexType>";
    return SchemaDocument(write("local.xsd", schema + "<xs:element name='r'/></xs:schema>"), "");
  };
  const std::string tooMany = "more than " + std::to_string(kMaxEnumerationValues) + " enumeration values";
  Check({
      {"enumeration values at the bound", [&] { return enumeration(kMaxEnumerationValues, 100); }, true, "", 10},
      {"one past", [&] { return enumeration(kMaxEnumerationValues + 1, 100); }, false, tooMany, 10},
      {"a hundred thousand values checked against as many", [&] { return enumeration(100000, 100000); }, false,
       tooMany, 3},
      {"local elements of one name at the bound", [&] { return localElements(kMaxSchemaElementsPerBucket); }, true,
       "", 10},
      {"one past", [&] { return localElements(kMaxSchemaElementsPerBucket + 1); }, false, "too many distinct names",
       10},
  });
}

SchemaDefinition Group(const std::string& name, uint64_t own, std::vector<std::pair<std::string, uint64_t>> uses) {
  SchemaDefinition d{{"group", name}, own, {}};
  for (auto& [used, times] : uses) d.uses.push_back({{"group", used}, times});
  return d;
}

TEST(ContentModelRefusalTest, SizesReferencesByTheLargestDefinitionOfAName) {
  const uint64_t half = kMaxContentParticles / 2;
  struct SizeCase {
    const char* label;
    std::vector<SchemaDefinition> definitions;
    bool refused;
  };
  const std::vector<SizeCase> cases = {
      {"within the bound", {Group("a", half, {}), Group("b", 1, {{"a", 1}})}, false},
      {"a use written out twice", {Group("a", half, {}), Group("b", 1, {{"a", 2}})}, true},
      {"the larger of two definitions of a name counts", {Group("a", 1, {}), Group("a", half + 1, {}), Group("b", 0, {{"a", 2}})},
       true},
      {"used before it is defined", {Group("b", 0, {{"a", 2}}), Group("a", half + 1, {})}, true},
      {"an anonymous type counts too", {Group("a", half + 1, {}), SchemaDefinition{{"type", ""}, 0, {{{"group", "a"}, 2}}}},
       true},
      {"a circle adds nothing the second time", {Group("a", 10, {{"b", 1}}), Group("b", 10, {{"a", 1}})}, false},
      {"a name of no definition adds nothing", {Group("a", 10, {{"missing", 1000}})}, false},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ContentModelRefusal(c.definitions).has_value(), c.refused);
  }
}

// Many definitions of one name, each using that name: looked at once each,
// not once for every definition that shares the name.
TEST(ContentModelRefusalTest, ManyDefinitionsOfOneNameCostTheirNumber) {
  std::vector<SchemaDefinition> definitions(200000, Group("g", 1, {{"g", 1}}));
  std::clock_t start = std::clock();
  EXPECT_FALSE(ContentModelRefusal(definitions));
  // A rescan per definition took minutes; one look each, well under a second.
  EXPECT_LT(ProcessorSecondsSince(start), 10.0);
}

TEST(ChunkedArrayTest, TakesItsBlocksFromTheBudgetAndStopsAtItsLimit) {
  LoadMemoryBudget budget;
  budget.Arm(4096);
  {
    ChunkedArray<uint64_t> values(&budget);
    size_t pushed = 0;
    try {
      for (; pushed < 10000; ++pushed) values.push_back(pushed);
    } catch (const xercesc::OutOfMemoryException&) {
    }
    EXPECT_TRUE(budget.Exceeded());
    EXPECT_EQ(values.size(), pushed);
    // Blocks of 16, 32, 64, 128 and 256 values fit in 4,096 bytes with room
    // for no more: the next block would take the budget past it.
    EXPECT_EQ(pushed, 496u);
    EXPECT_EQ(budget.Held(), pushed * sizeof(uint64_t));
    for (size_t i = 0; i < pushed; ++i) ASSERT_EQ(values[i], i);
  }
  EXPECT_EQ(budget.Held(), 0u);
}

TEST(XmlNodeIndexBudgetTest, TheIndexCountsAgainstTheLoadsBound) {
  XMLParser parser;  // initialises the library
  XMLErrorHandler errors;
  const size_t elements = 20000;
  std::string text = "<r>";
  for (size_t i = 0; i < elements; ++i) text += "<a/>";
  const std::string path = WriteTestFile("index_budget.xml", text + "</r>");
  XMLDocument document(nullptr, true, &errors);
  const xercesc::DOMDocument* parsed = document.Parse(path);
  ASSERT_TRUE(parsed) << errors.ErrorMessage();
  const uint64_t afterParse = document.MemoryHeld();
  ASSERT_TRUE(document.IndexWithinBound(parsed));
  EXPECT_EQ(document.NodeCount(), static_cast<int32_t>(elements + 1));
  EXPECT_GE(document.MemoryHeld() - afterParse, (elements + 1) * (sizeof(XMLNodeEntry) + sizeof(int32_t)));
}

}  // namespace
