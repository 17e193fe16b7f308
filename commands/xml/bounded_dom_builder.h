// The library's DOM builder with bounds on element nesting, attributes per
// element, the size of each DTD content model and the names a document
// brings (name_flood_guard.h). The library resolves every
// element's namespace prefix against all open elements, so its cost grows
// with the square of the depth; it adds each attribute after a search of
// those before; and it builds content models recursively. A document past a
// bound is stopped where it passes it, with that place reported.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/parsers/DOMLSParserImpl.hpp>

#include "name_flood_guard.h"

// Open elements a document may nest, the document element counting as one.
inline constexpr uint32_t kMaxElementDepth = 256;

class BoundedDOMBuilder : public xercesc::DOMLSParserImpl {
 public:
  explicit BoundedDOMBuilder(xercesc::MemoryManager* manager);

  // Set once the parse stopped at a bound: why, in the words of the report.
  const std::string& Refusal() const { return refusal; }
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
  void elementDecl(const xercesc::DTDElementDecl& decl, const bool isIgnored) override;
  void attDef(const xercesc::DTDElementDecl& elemDecl, const xercesc::DTDAttDef& attDef, const bool ignoring) override;
  void entityDecl(const xercesc::DTDEntityDecl& entityDecl, const bool isPEDecl, const bool isIgnored) override;
  void notationDecl(const xercesc::XMLNotationDecl& notDecl, const bool isIgnored) override;

 private:
  // Records why and ends the parse at the current place.
  [[noreturn]] void Refuse(std::string why);
  // Refuses once a name would take a table of the library past its bound.
  void CheckNames(bool held);

  uint32_t depth = 0;
  std::string refusal;
  // Attributes the DTD declared for each element: each one a default that
  // every such element would be given.
  std::unordered_map<const xercesc::DTDElementDecl*, uint64_t> declaredAttributes;
  NameFloodGuard names;
};
