#include "bounded_dom_builder.h"

#include <limits>

#include <xercesc/framework/XMLValidator.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/RuntimeException.hpp>

using namespace xercesc;

namespace {

int32_t Clamp(XMLFileLoc value) {
  return value > static_cast<XMLFileLoc>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                             : static_cast<int32_t>(value);
}

}  // namespace

BoundedDOMBuilder::BoundedDOMBuilder(MemoryManager* manager) : DOMLSParserImpl(nullptr, manager, nullptr) {}

int32_t BoundedDOMBuilder::Line() const {
  const Locator* locator = getScanner()->getLocator();
  return locator ? Clamp(locator->getLineNumber()) : 0;
}

int32_t BoundedDOMBuilder::Column() const {
  const Locator* locator = getScanner()->getLocator();
  return locator ? Clamp(locator->getColumnNumber()) : 0;
}

void BoundedDOMBuilder::startDocument() {
  depth = 0;
  depthExceeded = false;
  DOMLSParserImpl::startDocument();
}

void BoundedDOMBuilder::startElement(const XMLElementDecl& elemDecl, const unsigned int urlId,
                                     const XMLCh* const elemPrefix, const RefVectorOf<XMLAttr>& attrList,
                                     const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) {
  if (++depth > kMaxElementDepth) {
    depthExceeded = true;
    // The scanner reports a library exception as a fatal error at the
    // current place and ends the parse.
    ThrowXMLwithMemMgr(RuntimeException, XMLExcepts::Gen_UnexpectedEOF, getMemoryManager());
  }
  // An empty element ends inside this call, through endElement.
  DOMLSParserImpl::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
}

void BoundedDOMBuilder::endElement(const XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                                   const XMLCh* const elemPrefix) {
  --depth;
  DOMLSParserImpl::endElement(elemDecl, urlId, isRoot, elemPrefix);
}
