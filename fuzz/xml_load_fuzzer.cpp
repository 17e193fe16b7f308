// The XML load over one file, as LOAD XML takes it, and the queries over the
// nodes it indexed: the document's text content makes every entity expand.
// The input holds up to three files apart by the separator line: the
// document, then "grammar.dtd" and "schema.xsd" beside it, which the
// document (and the schema itself) may name.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_input_file.h"
#include "xml_parser.h"

namespace {

// Nodes whose names, values and attributes are read; the index itself covers all.
constexpr int32_t kNodesQueried = 64;

constexpr std::string_view kSeparator = "\n--part--\n";
constexpr const char* kPartNames[] = {"document.xml", "grammar.dtd", "schema.xsd"};

// Writes each part to its file, the last one taking the rest; files without
// a part are written empty. Returns the document's path.
std::string WriteParts(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string documentPath;
  for (size_t part = 0; part < std::size(kPartNames); ++part) {
    size_t end = part + 1 < std::size(kPartNames) ? rest.find(kSeparator) : std::string_view::npos;
    std::string_view text = rest.substr(0, end);
    std::string path = WriteFuzzInput(kPartNames[part], reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (part == 0) documentPath = path;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + kSeparator.size());
  }
  return documentPath;
}

void Query(const XMLDocument& document) {
  std::string text = document.GetNodeTextContent(0);
  int32_t count = document.NodeCount();
  for (int32_t i = 0; i < count && i < kNodesQueried; ++i) {
    document.GetNodeType(i);
    document.GetNodeName(i);
    document.GetNodeValue(i);
    document.GetChildCount(i);
    for (int32_t a = 0; a < document.GetAttributeCount(i) && a < kNodesQueried; ++a) {
      std::string name = document.GetAttributeName(i, a);
      document.GetAttributeValue(i, a);
      document.GetAttributeValueByName(i, name.c_str());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static XMLParser* parser = new XMLParser();  // the library stays initialised for the process
  std::string path = WriteParts(data, size);
  for (bool ignoreWhitespaces : {false, true}) {
    std::unique_ptr<XMLDocument> document = parser->Load(path.c_str(), ignoreWhitespaces);
    if (document && document->NodeCount() > 0) Query(*document);
  }
  return 0;
}
