// Vorlith's command exports, under the plain names its table gives. Strings
// are 8-bit texts; string results are runtime strings made after oldString
// is freed.
#pragma once

#include <cstdint>

#include <host/export.h>

// Loads xmlFile into slot xmlNo, numbered from 1; a nonzero ignoreWhitespaces leaves blank text
// out of the index. A file that cannot be opened stops with a fatal message. A failed parse leaves
// the slot empty and the failure in the error record.
ORVEK_EXPORT void LoadXML(const char* xmlFile, int32_t xmlNo, uint32_t ignoreWhitespaces);
// Empties slot xmlNo.
ORVEK_EXPORT void DeleteXML(int32_t xmlNo);
// Returns 1 when slot xmlNo holds a document, else 0.
ORVEK_EXPORT uint32_t XMLExist(int32_t xmlNo);
// These four read the parser's error record; HasXMLError returns 1 or 0.
ORVEK_EXPORT uint32_t HasXMLError();
ORVEK_EXPORT char* GetXMLErrorMessage(char* oldString);
ORVEK_EXPORT int32_t GetXMLErrorLineNumber();
ORVEK_EXPORT int32_t GetXMLErrorColumnNumber();

// Node numbers below count from 1, and 0 means none; GetDocumentRoot gives 1 for a document that
// has nodes.
ORVEK_EXPORT int32_t GetDocumentRoot(int32_t xmlNo);
ORVEK_EXPORT int32_t GetNodeCount(int32_t xmlNo);
ORVEK_EXPORT char* GetNodeName(char* oldString, int32_t xmlNo, int32_t nodeNo);
ORVEK_EXPORT char* GetNodeValue(char* oldString, int32_t xmlNo, int32_t nodeNo);
ORVEK_EXPORT uint32_t GetNodeType(int32_t xmlNo, int32_t nodeNo);
ORVEK_EXPORT char* GetNodeTextContent(char* oldString, int32_t xmlNo, int32_t nodeNo);
ORVEK_EXPORT int32_t GetParentNode(int32_t xmlNo, int32_t nodeNo);
ORVEK_EXPORT int32_t GetChildNodeCount(int32_t xmlNo, int32_t nodeNo);
// childNodeIndex counts from 1 among the parent's indexed children.
ORVEK_EXPORT int32_t GetChildNode(int32_t xmlNo, int32_t parentNodeNo, int32_t childNodeIndex);
ORVEK_EXPORT int32_t GetChildNodeIndex(int32_t xmlNo, int32_t nodeNo);
// Empty or null criteria match anything; the criteria are kept for FindNextElement.
ORVEK_EXPORT int32_t FindFirstElement(int32_t xmlNo, int32_t parentNodeNo, const char* elementName,
                                      const char* attribName, const char* attribValue);
// Searches the siblings after nodeNo with the criteria last stored by FindFirstElement or
// FindNextElementEx.
ORVEK_EXPORT int32_t FindNextElement(int32_t xmlNo, int32_t nodeNo);
ORVEK_EXPORT int32_t FindNextElementEx(int32_t xmlNo, int32_t nodeNo, const char* elementName,
                                       const char* attribName, const char* attribValue);
ORVEK_EXPORT int32_t GetAttributeCount(int32_t xmlNo, int32_t nodeNo);
ORVEK_EXPORT char* GetAttributeName(char* oldString, int32_t xmlNo, int32_t nodeNo, int32_t attribIndex);
ORVEK_EXPORT char* GetAttributeValue(char* oldString, int32_t xmlNo, int32_t nodeNo, int32_t attribIndex);
ORVEK_EXPORT char* GetAttributeValueByName(char* oldString, int32_t xmlNo, int32_t nodeNo, const char* attribName);
ORVEK_EXPORT char* GetAttributeValueByNameDef(char* oldString, int32_t xmlNo, int32_t nodeNo, const char* attribName,
                                              const char* defaultValue);
// Returns 1 or 0.
ORVEK_EXPORT uint32_t HasAttribute(int32_t xmlNo, int32_t nodeNo, const char* attribName);
