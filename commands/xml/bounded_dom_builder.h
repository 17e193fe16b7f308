// The library's DOM builder with a bound on element nesting. The library
// resolves every element's namespace prefix against all open elements, so
// its cost grows with the square of the depth; a document deeper than the
// bound is stopped at the first element past it, with that place reported.
#pragma once

#include <cstdint>

#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/parsers/DOMLSParserImpl.hpp>

// Open elements a document may nest, the document element counting as one.
inline constexpr uint32_t kMaxElementDepth = 256;

class BoundedDOMBuilder : public xercesc::DOMLSParserImpl {
 public:
  explicit BoundedDOMBuilder(xercesc::MemoryManager* manager);

  // Set once the parse stopped at the bound.
  bool DepthExceeded() const { return depthExceeded; }
  // Where the scanner stands in the document file; 0 and 0 before a parse.
  int32_t Line() const;
  int32_t Column() const;
  // After the parse was stopped by an exception the library lets through
  // (exhausted memory), so that the builder can release its documents.
  void EndStoppedParse() { setParseInProgress(false); }

  void startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                    const XMLCh* const elemPrefix, const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                    const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override;
  void endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                  const XMLCh* const elemPrefix) override;
  void startDocument() override;

 private:
  uint32_t depth = 0;
  bool depthExceeded = false;
};
