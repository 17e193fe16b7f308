// The text content of a DOM node, gathered without recursion: deep documents
// must not exhaust the call stack, and the library's own getTextContent keeps
// every result in the document's memory until the document goes.
#pragma once

#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XercesDefs.hpp>

#include <string>

// Text, CDATA, comment, processing instruction and attribute nodes give their
// value; elements, entity references, entities and fragments the text of all
// descendants except comments and processing instructions; other nodes none.
std::u16string CollectTextContent(const xercesc::DOMNode* node);
