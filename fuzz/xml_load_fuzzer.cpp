// The XML load over one file, as LOAD XML takes it, and the queries over the
// nodes it indexed: the document's text content makes every entity expand.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_input_file.h"
#include "xml_parser.h"

namespace {

// Nodes whose names, values and attributes are read; the index itself covers all.
constexpr int32_t kNodesQueried = 64;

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
  std::string path = WriteFuzzInput("document.xml", data, size);
  for (bool ignoreWhitespaces : {false, true}) {
    std::unique_ptr<XMLDocument> document = parser->Load(path.c_str(), ignoreWhitespaces);
    if (document && document->NodeCount() > 0) Query(*document);
  }
  return 0;
}
