// Answers from the node index, and from the DOM node an entry points to for
// names, values, text and attributes.
#include <xercesc/dom/DOMNamedNodeMap.hpp>

#include "xml_document.h"
#include "xml_text_content.h"
#include "xml_transcode.h"

using namespace xercesc;

namespace {

// Maps the DOM's node types onto the program's codes 0 to 11, in an order of its own (the DOM
// numbers an element 1 and an attribute 2, here 0 and 4); any other type gives kInvalidNodeType,
// 12, the same code a bad index gets.
uint32_t NodeTypeCode(short domType) {
  switch (domType) {
    case DOMNode::ELEMENT_NODE: return 0;
    case DOMNode::TEXT_NODE: return 1;
    case DOMNode::CDATA_SECTION_NODE: return 2;
    case DOMNode::COMMENT_NODE: return 3;
    case DOMNode::ATTRIBUTE_NODE: return 4;
    case DOMNode::ENTITY_REFERENCE_NODE: return 5;
    case DOMNode::ENTITY_NODE: return 6;
    case DOMNode::PROCESSING_INSTRUCTION_NODE: return 7;
    case DOMNode::DOCUMENT_NODE: return 8;
    case DOMNode::DOCUMENT_TYPE_NODE: return 9;
    case DOMNode::DOCUMENT_FRAGMENT_NODE: return 10;
    case DOMNode::NOTATION_NODE: return 11;
    default: return kInvalidNodeType;
  }
}

}  // namespace

uint32_t XMLDocument::GetNodeType(int32_t index) const {
  // A bad index answers without touching the DOM; a valid entry's domNode is always set, since
  // BuildNodeIndex stores the node it visits.
  if (!IsValidIndex(index)) return kInvalidNodeType;
  return NodeTypeCode(nodeEntries[static_cast<size_t>(index)].domNode->getNodeType());
}

int32_t XMLDocument::GetParentIndex(int32_t index) const {
  return IsValidIndex(index) ? nodeEntries[static_cast<size_t>(index)].parentIndex : -1;
}

// Children lie as one run in childIndexes: a parent with firstChild 5 and childCount 3 answers
// position 2 from childIndexes[7], and position 3 or a negative one with -1.
int32_t XMLDocument::GetChildIndex(int32_t parentIndex, int32_t position) const {
  if (!IsValidIndex(parentIndex) || position < 0) return -1;
  const XMLNodeEntry& parent = nodeEntries[static_cast<size_t>(parentIndex)];
  if (position >= parent.childCount) return -1;
  return childIndexes[static_cast<size_t>(parent.firstChild) + static_cast<size_t>(position)];
}

int32_t XMLDocument::GetIndexInParent(int32_t index) const {
  return IsValidIndex(index) ? nodeEntries[static_cast<size_t>(index)].indexInParent : -1;
}

int32_t XMLDocument::GetChildCount(int32_t index) const {
  if (!IsValidIndex(index)) return -1;
  return nodeEntries[static_cast<size_t>(index)].childCount;
}

int32_t XMLDocument::GetAttributeCount(int32_t index) const {
  if (!IsValidIndex(index)) return -1;
  // The DOM gives an attributes map only to elements, so a text node answers -1 while an element
  // without attributes answers 0.
  const DOMNamedNodeMap* attributes = nodeEntries[static_cast<size_t>(index)].domNode->getAttributes();
  return attributes ? static_cast<int32_t>(attributes->getLength()) : -1;
}

std::string XMLDocument::GetNodeName(int32_t index) const {
  if (!IsValidIndex(index)) return std::string();
  return TranscodeToString(nodeEntries[static_cast<size_t>(index)].domNode->getNodeName());
}

std::string XMLDocument::GetNodeValue(int32_t index) const {
  if (!IsValidIndex(index)) return std::string();
  return TranscodeToString(nodeEntries[static_cast<size_t>(index)].domNode->getNodeValue());
}

std::string XMLDocument::GetNodeTextContent(int32_t index) const {
  if (!IsValidIndex(index)) return std::string();
  // The collected text is a temporary that lives to the end of this statement, so its c_str stays
  // valid while it is transcoded.
  return TranscodeToString(CollectTextContent(nodeEntries[static_cast<size_t>(index)].domNode).c_str());
}

const DOMNode* XMLDocument::AttributeItem(int32_t index, int32_t position) const {
  // Negative positions are refused before the cast to the library's unsigned size, where they
  // would turn into huge values.
  if (!IsValidIndex(index) || position < 0) return nullptr;
  const DOMNamedNodeMap* attributes = nodeEntries[static_cast<size_t>(index)].domNode->getAttributes();
  if (!attributes || static_cast<XMLSize_t>(position) >= attributes->getLength()) return nullptr;
  return attributes->item(static_cast<XMLSize_t>(position));
}

std::string XMLDocument::GetAttributeName(int32_t index, int32_t position) const {
  const DOMNode* item = AttributeItem(index, position);
  return item ? TranscodeToString(item->getNodeName()) : std::string();
}

std::string XMLDocument::GetAttributeValue(int32_t index, int32_t position) const {
  const DOMNode* item = AttributeItem(index, position);
  return item ? TranscodeToString(item->getNodeValue()) : std::string();
}

const DOMNode* XMLDocument::NamedAttribute(int32_t index, const char* name, bool* hasMap) const {
  *hasMap = false;
  if (!IsValidIndex(index)) return nullptr;
  const DOMNamedNodeMap* attributes = nodeEntries[static_cast<size_t>(index)].domNode->getAttributes();
  if (!attributes) return nullptr;
  *hasMap = true;
  TranscodedName wide(name);
  if (!wide.Text()) return nullptr;
  return attributes->getNamedItem(wide.Text());
}

std::string XMLDocument::GetAttributeValueByName(int32_t index, const char* name) const {
  bool hasMap = false;
  const DOMNode* item = NamedAttribute(index, name, &hasMap);
  return item ? TranscodeToString(item->getNodeValue()) : std::string();
}

std::string XMLDocument::GetAttributeValueByNameDef(int32_t index, const char* name, const char* defaultValue) const {
  bool hasMap = false;
  // An element lacking the attribute gives defaultValue; a non-element, a bad index or a null
  // default gives the empty string.
  const DOMNode* item = NamedAttribute(index, name, &hasMap);
  if (item) return TranscodeToString(item->getNodeValue());
  return hasMap && defaultValue ? std::string(defaultValue) : std::string();
}

bool XMLDocument::HasAttribute(int32_t index, const char* name) const {
  bool hasMap = false;
  // Only whether the named item exists; hasMap is not consulted.
  return NamedAttribute(index, name, &hasMap) != nullptr;
}
