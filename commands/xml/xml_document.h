// One loaded XML file: the builder that parsed it (which owns the DOM) and a
// flat depth-first index of its nodes, so that the program addresses nodes,
// parents and children by number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "bounded_dom_builder.h"
#include "chunked_array.h"
#include "external_resource_guard.h"
#include "load_memory_budget.h"
#include "xml_error_handler.h"

struct XMLNodeEntry {
  int32_t parentIndex = -1;    // -1 for the document element
  int32_t indexInParent = -1;  // position among the parent's children; -1 for the document element
  // The node's children are childCount entries of the document's child
  // list, from firstChild on, in document order.
  uint32_t firstChild = 0;
  int32_t childCount = 0;
  xercesc::DOMNode* domNode = nullptr;  // owned by the document's builder
};

// Node type codes the program sees.
inline constexpr uint32_t kInvalidNodeType = 12;

// Expansions of internal entities one document may make before it is refused.
inline constexpr XMLSize_t kEntityExpansionLimit = 10000;

class XMLDocument {
 public:
  // Creates and configures the builder (the library's own, with the nesting
  // bound, so not one the implementation hands out); the index stays empty
  // until a parse.
  XMLDocument(xercesc::DOMImplementation* domImplementation, bool ignoreWhitespaces, XMLErrorHandler* errorHandler);
  ~XMLDocument();
  XMLDocument(const XMLDocument&) = delete;
  XMLDocument& operator=(const XMLDocument&) = delete;

  // Parses the file at path (a local file, never a URL) with the bounds on
  // what it may reach, nest and expand. None when the builder gives no
  // document; a bound that stops the parse is recorded in errorHandler.
  xercesc::DOMDocument* Parse(const std::string& path);

  // Replaces the whole index with the document element and its descendants,
  // in one walk with a stack of its own (nesting cannot exhaust the call
  // stack) into arrays that never copy what they hold as they grow. The
  // arrays take their memory from the load's budget: past its bound the
  // budget's exception ends the walk.
  void BuildNodeIndex(const xercesc::DOMDocument* domDocument);
  // BuildNodeIndex under the bound of the parse; false, with the refusal
  // recorded and no index, when the index would take the load past it.
  bool IndexWithinBound(const xercesc::DOMDocument* domDocument);

  // What the load's budget holds: the DOM, the library's parse state and
  // the node index.
  uint64_t MemoryHeld() const { return memoryBudget.Held(); }

  const XMLNodeEntry& Entry(int32_t index) const { return nodeEntries[static_cast<size_t>(index)]; }
  int32_t NodeCount() const { return static_cast<int32_t>(nodeEntries.size()); }
  bool IsValidIndex(int32_t index) const { return index >= 0 && index < NodeCount(); }

  // Queries by 0-based entry index; bad indexes and positions give the
  // neutral value noted on each.
  uint32_t GetNodeType(int32_t index) const;                   // 12
  int32_t GetParentIndex(int32_t index) const;                 // -1
  int32_t GetChildIndex(int32_t parentIndex, int32_t position) const;  // -1
  int32_t GetIndexInParent(int32_t index) const;               // -1
  int32_t GetChildCount(int32_t index) const;                  // -1
  int32_t GetAttributeCount(int32_t index) const;              // -1, also for a node without attributes map
  std::string GetNodeName(int32_t index) const;                // ""
  std::string GetNodeValue(int32_t index) const;               // ""
  std::string GetNodeTextContent(int32_t index) const;         // ""
  std::string GetAttributeName(int32_t index, int32_t position) const;   // ""
  std::string GetAttributeValue(int32_t index, int32_t position) const;  // ""
  std::string GetAttributeValueByName(int32_t index, const char* name) const;  // ""
  // The default only for an element that lacks the attribute.
  std::string GetAttributeValueByNameDef(int32_t index, const char* name, const char* defaultValue) const;
  bool HasAttribute(int32_t index, const char* name) const;   // false

 private:
  const xercesc::DOMNode* AttributeItem(int32_t index, int32_t position) const;
  const xercesc::DOMNode* NamedAttribute(int32_t index, const char* name, bool* hasMap) const;

  // Declared first: the builder and its DOM are allocated from it.
  LoadMemoryBudget memoryBudget;
  ChunkedArray<XMLNodeEntry> nodeEntries{&memoryBudget};
  ChunkedArray<int32_t> childIndexes{&memoryBudget};
  BoundedDOMBuilder* domBuilder = nullptr;
  bool ignoreWhitespaces = false;
  XMLErrorHandler* errorHandler = nullptr;
  ExternalResourceGuard resourceGuard;
  xercesc::SecurityManager securityManager;
};

// Creates a document, parses path into it and indexes it. None when the
// builder gives no document or reported anything (warnings too). Library
// exceptions pass through.
std::unique_ptr<XMLDocument> LoadDocument(xercesc::DOMImplementation* domImplementation, const char* path,
                                          bool ignoreWhitespaces, XMLErrorHandler* errorHandler);
