#include "xml_document.h"

#include <platform_paths.h>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementationLS.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLChar.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

using namespace xercesc;

namespace {

// Blank, tab, carriage return and line feed only; no text counts as blank.
bool IsAllWhiteSpace(const XMLCh* text) {
  return !text || XMLChar1_0::isAllSpaces(text, XMLString::stringLen(text));
}

}  // namespace

XMLDocument::XMLDocument(DOMImplementation* domImplementation, bool ignoreWhitespaces, XMLErrorHandler* errorHandler)
    : ignoreWhitespaces(ignoreWhitespaces) {
  securityManager.setEntityExpansionLimit(kEntityExpansionLimit);
  domBuilder = domImplementation->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr,
                                                 XMLPlatformUtils::fgMemoryManager);
  DOMConfiguration* config = domBuilder->getDomConfig();
  // The library's schema support stays off without namespaces; on, a schema
  // that the file names is loaded and validated against.
  config->setParameter(XMLUni::fgDOMNamespaces, true);
  config->setParameter(XMLUni::fgXercesSchema, true);
  config->setParameter(XMLUni::fgDOMValidateIfSchema, true);
  config->setParameter(XMLUni::fgDOMDatatypeNormalization, true);
  config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(errorHandler));
  // What a file may pull in besides itself: schemas only, and a bounded
  // number of entity expansions.
  config->setParameter(XMLUni::fgDOMResourceResolver, static_cast<DOMLSResourceResolver*>(&resourceGuard));
  config->setParameter(XMLUni::fgXercesSecurityManager, static_cast<void*>(&securityManager));
}

XMLDocument::~XMLDocument() {
  if (domBuilder) {
    domBuilder->resetDocumentPool();
    domBuilder->release();
    domBuilder = nullptr;
  }
}

void XMLDocument::BuildNodeIndex(const DOMDocument* domDocument) {
  nodeEntries.clear();
  if (!domDocument) return;
  AddNode(domDocument->getDocumentElement(), -1);
}

void XMLDocument::AddNode(DOMNode* node, int32_t parentIndex) {
  // One frame per open element: the next child to visit and the entry it
  // belongs under.
  struct Frame {
    DOMNode* nextChild;
    int32_t parentIndex;
  };
  std::vector<Frame> open;
  auto indexOne = [&](DOMNode* n, int32_t parent) {
    if (ignoreWhitespaces && n->getNodeType() == DOMNode::TEXT_NODE && IsAllWhiteSpace(n->getNodeValue())) return;
    int32_t index = static_cast<int32_t>(nodeEntries.size());
    nodeEntries.push_back(XMLNodeEntry{parent, -1, {}, n});
    if (parent >= 0) {
      std::vector<int32_t>& siblings = nodeEntries[static_cast<size_t>(parent)].childIndexes;
      siblings.push_back(index);
      nodeEntries.back().indexInParent = static_cast<int32_t>(siblings.size()) - 1;
    }
    if (DOMNode* first = n->getFirstChild()) open.push_back(Frame{first, index});
  };

  if (!node) return;
  indexOne(node, parentIndex);
  while (!open.empty()) {
    Frame& top = open.back();
    DOMNode* child = top.nextChild;
    if (!child) {
      open.pop_back();
      continue;
    }
    top.nextChild = child->getNextSibling();
    indexOne(child, top.parentIndex);  // may grow open: top is not used after this
  }
}

std::unique_ptr<XMLDocument> LoadDocument(DOMImplementation* domImplementation, const char* path,
                                          bool ignoreWhitespaces, XMLErrorHandler* errorHandler) {
  auto document = std::make_unique<XMLDocument>(domImplementation, ignoreWhitespaces, errorHandler);
  document->Builder()->resetDocumentPool();
  std::string nativePath = platform::NativePath(path ? path : "");
  DOMDocument* parsed = document->Builder()->parseURI(nativePath.c_str());
  if (!parsed || errorHandler->HasError()) return nullptr;
  document->BuildNodeIndex(parsed);
  return document;
}
