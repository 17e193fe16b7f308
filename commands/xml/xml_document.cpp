#include "xml_document.h"

#include <platform_paths.h>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLChar.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "document_file.h"
#include "local_reference.h"
#include "xml_transcode.h"

using namespace xercesc;

namespace {

std::string MemoryRefusal(uint64_t limit) {
  return "Document needs more than " + std::to_string(limit) + " bytes of memory to load";
}

// Blank, tab, carriage return and line feed only; no text counts as blank.
bool IsAllWhiteSpace(const XMLCh* text) {
  return !text || XMLChar1_0::isAllSpaces(text, XMLString::stringLen(text));
}

}  // namespace

XMLDocument::XMLDocument(DOMImplementation*, bool ignoreWhitespaces, XMLErrorHandler* errorHandler)
    : ignoreWhitespaces(ignoreWhitespaces), errorHandler(errorHandler) {
  securityManager.setEntityExpansionLimit(kEntityExpansionLimit);
  // The library's own builder, with the depth bound, allocating from this
  // document's budget.
  domBuilder = new (&memoryBudget) BoundedDOMBuilder(&memoryBudget);
  DOMConfiguration* config = domBuilder->getDomConfig();
  // The library's schema support stays off without namespaces; on, a schema
  // that the file names is loaded and validated against.
  config->setParameter(XMLUni::fgDOMNamespaces, true);
  config->setParameter(XMLUni::fgXercesSchema, true);
  config->setParameter(XMLUni::fgDOMValidateIfSchema, true);
  config->setParameter(XMLUni::fgDOMDatatypeNormalization, true);
  config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(errorHandler));
  // What a file may pull in besides itself: local files the guard allows,
  // never what the library would fetch on its own; and a bounded number of
  // entity expansions.
  config->setParameter(XMLUni::fgDOMResourceResolver, static_cast<DOMLSResourceResolver*>(&resourceGuard));
  config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  config->setParameter(XMLUni::fgXercesSecurityManager, static_cast<void*>(&securityManager));
}

XMLDocument::~XMLDocument() {
  if (domBuilder) {
    domBuilder->resetDocumentPool();
    domBuilder->release();
    domBuilder = nullptr;
  }
}

DOMDocument* XMLDocument::Parse(const std::string& path) {
  // Sized from the file as opened, so that a name the C runtime would read
  // in another code page still gets the bound of its size.
  const std::optional<uint64_t> fileSize = RegularFileSize(path.c_str());
  if (!fileSize) {
    errorHandler->Record("Not a regular file: " + path, 0, 0);
    return nullptr;
  }
  resourceGuard.SetRoot(DocumentFolderTree(path));
  memoryBudget.Arm(LoadMemoryBound(*fileSize));

  // As a local file source the path is never taken for a URL.
  TranscodedName systemId(path.c_str());
  std::unique_ptr<LocalFileInputSource> source(new LocalFileInputSource(systemId.Text()));
  Wrapper4InputSource input(source.release());
  DOMDocument* parsed = nullptr;
  try {
    parsed = domBuilder->parse(&input);
  } catch (const OutOfMemoryException&) {
    memoryBudget.Disarm();
    domBuilder->EndStoppedParse();
    if (!memoryBudget.Exceeded()) throw;
  }
  memoryBudget.Disarm();
  if (memoryBudget.Exceeded()) {
    errorHandler->Record(MemoryRefusal(memoryBudget.Limit()), domBuilder->Line(), domBuilder->Column());
    return nullptr;
  }
  if (!domBuilder->Refusal().empty()) {
    // The report of the stop holds the place; the text says why.
    errorHandler->Record(domBuilder->Refusal(), errorHandler->ErrorLine(), errorHandler->ErrorColumn());
    return nullptr;
  }
  if (resourceGuard.Refusal()) {
    errorHandler->Record(*resourceGuard.Refusal(), errorHandler->ErrorLine(), errorHandler->ErrorColumn());
    return nullptr;
  }
  return parsed;
}

void XMLDocument::BuildNodeIndex(const DOMDocument* domDocument) {
  nodeEntries.clear();
  childIndexes.clear();
  if (!domDocument) return;
  DOMNode* root = domDocument->getDocumentElement();
  if (!root) return;

  // One frame per open node: the next child to visit, and where that node's
  // children begin on the pending stack. A node's children wait there until
  // it closes, then move to the child list as one run.
  struct Frame {
    DOMNode* nextChild;
    int32_t index;
    size_t firstPending;
  };
  ChunkedArray<Frame> open(&memoryBudget);
  ChunkedArray<int32_t> pending(&memoryBudget);
  auto indexOne = [&](DOMNode* node, int32_t parent) {
    if (ignoreWhitespaces && node->getNodeType() == DOMNode::TEXT_NODE && IsAllWhiteSpace(node->getNodeValue()))
      return;
    auto index = static_cast<int32_t>(nodeEntries.size());
    XMLNodeEntry entry;
    entry.parentIndex = parent;
    entry.domNode = node;
    if (parent >= 0) {
      entry.indexInParent = static_cast<int32_t>(pending.size() - open.back().firstPending);
      pending.push_back(index);
    }
    nodeEntries.push_back(entry);
    if (DOMNode* first = node->getFirstChild()) open.push_back(Frame{first, index, pending.size()});
  };
  auto close = [&](const Frame& frame) {
    XMLNodeEntry& entry = nodeEntries[static_cast<size_t>(frame.index)];
    entry.firstChild = static_cast<uint32_t>(childIndexes.size());
    entry.childCount = static_cast<int32_t>(pending.size() - frame.firstPending);
    for (size_t i = frame.firstPending; i < pending.size(); ++i) childIndexes.push_back(pending[i]);
    pending.truncate(frame.firstPending);
  };

  indexOne(root, -1);
  while (!open.empty()) {
    Frame& top = open.back();
    DOMNode* child = top.nextChild;
    if (!child) {
      close(top);
      open.truncate(open.size() - 1);
      continue;
    }
    top.nextChild = child->getNextSibling();
    indexOne(child, top.index);  // may push a frame: top is not used after this
  }
}

bool XMLDocument::IndexWithinBound(const DOMDocument* domDocument) {
  memoryBudget.Arm(memoryBudget.Limit());
  try {
    BuildNodeIndex(domDocument);
  } catch (const OutOfMemoryException&) {
    memoryBudget.Disarm();
    nodeEntries.clear();
    childIndexes.clear();
    if (!memoryBudget.Exceeded()) throw;
    errorHandler->Record(MemoryRefusal(memoryBudget.Limit()), 0, 0);
    return false;
  }
  memoryBudget.Disarm();
  return true;
}

std::unique_ptr<XMLDocument> LoadDocument(DOMImplementation* domImplementation, const char* path,
                                          bool ignoreWhitespaces, XMLErrorHandler* errorHandler) {
  auto document = std::make_unique<XMLDocument>(domImplementation, ignoreWhitespaces, errorHandler);
  DOMDocument* parsed = document->Parse(platform::NativePath(path ? path : ""));
  if (!parsed || errorHandler->HasError()) return nullptr;
  if (!document->IndexWithinBound(parsed)) return nullptr;
  return document;
}
