// Node, attribute and search commands: the program numbers nodes, children
// and attributes from 1, the document from 0.
#include <cstdint>
#include <string>

#include <host/core_string.h>

#include "find_child_element.h"
#include "vorlith_exports.h"
#include "vorlith_state.h"

namespace {

// Every query below starts here, so the slot checks run before any node is read.
const XMLDocument& CheckedDocument(int32_t xmlNo) { return *CheckedSlot(xmlNo).xmlDocument; }

// Numbers from the program are any 32-bit value; the lowest one stays
// invalid instead of wrapping.
int32_t ToIndex(int32_t number) { return number == INT32_MIN ? INT32_MIN : number - 1; }

// Null strings from the program are read as empty ones.
const char* TextOrEmpty(const char* text) { return text ? text : ""; }

char* ReturnText(char* oldString, const std::string& text) { return ReturnCoreString(oldString, text.c_str()); }

// Child position p of parent as a node number; 0 when nothing matched.
int32_t ChildNodeNumber(const XMLDocument& document, int32_t parentIndex, int32_t position) {
  // Adding 1 turns the -1 of a missing child into 0; position -1 from a failed search, for
  // example, gives 0.
  return document.GetChildIndex(parentIndex, position) + 1;
}

// Copies the criteria into the slot's own strings, so they outlive the program's buffers.
void StoreCriteria(XMLDocumentSlot& slot, const char* elementName, const char* attribName, const char* attribValue) {
  slot.elementName = TextOrEmpty(elementName);
  slot.attribName = TextOrEmpty(attribName);
  slot.attribValue = TextOrEmpty(attribValue);
}

}  // namespace

// 1 is the node number of index 0, the document element, so an empty document gives 0.
int32_t GetDocumentRoot(int32_t xmlNo) { return CheckedDocument(xmlNo).NodeCount() > 0 ? 1 : 0; }

// Node numbers run from 1 up to this count.
int32_t GetNodeCount(int32_t xmlNo) { return CheckedDocument(xmlNo).NodeCount(); }

char* GetNodeName(char* oldString, int32_t xmlNo, int32_t nodeNo) {
  return ReturnText(oldString, CheckedDocument(xmlNo).GetNodeName(ToIndex(nodeNo)));
}

char* GetNodeValue(char* oldString, int32_t xmlNo, int32_t nodeNo) {
  return ReturnText(oldString, CheckedDocument(xmlNo).GetNodeValue(ToIndex(nodeNo)));
}

// nodeNo 0 becomes index -1, which names no node, so its type is the neutral code.
uint32_t GetNodeType(int32_t xmlNo, int32_t nodeNo) { return CheckedDocument(xmlNo).GetNodeType(ToIndex(nodeNo)); }

char* GetNodeTextContent(char* oldString, int32_t xmlNo, int32_t nodeNo) {
  return ReturnText(oldString, CheckedDocument(xmlNo).GetNodeTextContent(ToIndex(nodeNo)));
}

// The root's parent index is -1, which gives 0.
int32_t GetParentNode(int32_t xmlNo, int32_t nodeNo) {
  return CheckedDocument(xmlNo).GetParentIndex(ToIndex(nodeNo)) + 1;
}

// Not shifted: a bad node gives -1, not 0.
int32_t GetChildNodeCount(int32_t xmlNo, int32_t nodeNo) {
  return CheckedDocument(xmlNo).GetChildCount(ToIndex(nodeNo));
}

int32_t GetChildNode(int32_t xmlNo, int32_t parentNodeNo, int32_t childNodeIndex) {
  return ChildNodeNumber(CheckedDocument(xmlNo), ToIndex(parentNodeNo), ToIndex(childNodeIndex));
}

// Position 0 becomes 1; the root, which has no parent, gives 0.
int32_t GetChildNodeIndex(int32_t xmlNo, int32_t nodeNo) {
  return CheckedDocument(xmlNo).GetIndexInParent(ToIndex(nodeNo)) + 1;
}

int32_t FindFirstElement(int32_t xmlNo, int32_t parentNodeNo, const char* elementName, const char* attribName,
                         const char* attribValue) {
  XMLDocumentSlot& slot = CheckedSlot(xmlNo);
  // Stored even when nothing matches, for the XML FIND NEXT ELEMENT to come.
  StoreCriteria(slot, elementName, attribName, attribValue);
  const XMLDocument& document = *slot.xmlDocument;
  int32_t parent = ToIndex(parentNodeNo);
  // Starts at position 0 and reads the criteria back from the slot, just as FindNextElement will.
  int32_t p = FindChildElement(document, parent, 0, slot.elementName.c_str(), slot.attribName.c_str(),
                               slot.attribValue.c_str());
  // Maps position p back to the child's node number, or to 0 when p is -1.
  return ChildNodeNumber(document, parent, p);
}

int32_t FindNextElement(int32_t xmlNo, int32_t nodeNo) {
  XMLDocumentSlot& slot = CheckedSlot(xmlNo);
  const XMLDocument& document = *slot.xmlDocument;
  int32_t node = ToIndex(nodeNo);
  int32_t parent = document.GetParentIndex(node);
  // A root or a bad node has no parent, so there is no sibling to find.
  if (parent < 0) return 0;
  int32_t position = document.GetIndexInParent(node);
  // Starts one past nodeNo's own position, so the node itself is never returned again; for a node
  // at position 3 among root's children, the search begins at 4.
  int32_t p = FindChildElement(document, parent, position + 1, slot.elementName.c_str(), slot.attribName.c_str(),
                               slot.attribValue.c_str());
  return ChildNodeNumber(document, parent, p);
}

int32_t FindNextElementEx(int32_t xmlNo, int32_t nodeNo, const char* elementName, const char* attribName,
                          const char* attribValue) {
  // Replaces the stored criteria and then searches with them; later FindNextElement calls keep
  // using these new criteria.
  StoreCriteria(CheckedSlot(xmlNo), elementName, attribName, attribValue);
  return FindNextElement(xmlNo, nodeNo);
}

// -1 for a bad node or for one that is not an element.
int32_t GetAttributeCount(int32_t xmlNo, int32_t nodeNo) {
  return CheckedDocument(xmlNo).GetAttributeCount(ToIndex(nodeNo));
}

// attribIndex counts from 1, like node numbers.
char* GetAttributeName(char* oldString, int32_t xmlNo, int32_t nodeNo, int32_t attribIndex) {
  return ReturnText(oldString, CheckedDocument(xmlNo).GetAttributeName(ToIndex(nodeNo), ToIndex(attribIndex)));
}

char* GetAttributeValue(char* oldString, int32_t xmlNo, int32_t nodeNo, int32_t attribIndex) {
  return ReturnText(oldString, CheckedDocument(xmlNo).GetAttributeValue(ToIndex(nodeNo), ToIndex(attribIndex)));
}

char* GetAttributeValueByName(char* oldString, int32_t xmlNo, int32_t nodeNo, const char* attribName) {
  return ReturnText(oldString, CheckedDocument(xmlNo).GetAttributeValueByName(ToIndex(nodeNo), TextOrEmpty(attribName)));
}

char* GetAttributeValueByNameDef(char* oldString, int32_t xmlNo, int32_t nodeNo, const char* attribName,
                                 const char* defaultValue) {
  // An element that lacks the attribute returns the default; an index that names no node returns
  // the empty string.
  return ReturnText(oldString, CheckedDocument(xmlNo).GetAttributeValueByNameDef(
                                   ToIndex(nodeNo), TextOrEmpty(attribName), TextOrEmpty(defaultValue)));
}

// Returns 1 when the attribute is present, else 0.
uint32_t HasAttribute(int32_t xmlNo, int32_t nodeNo, const char* attribName) {
  return CheckedDocument(xmlNo).HasAttribute(ToIndex(nodeNo), TextOrEmpty(attribName)) ? 1 : 0;
}
