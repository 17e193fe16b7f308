// The element search: the first element child of a parent, at or after a
// position, that fits a name, an attribute name and an attribute value.
#pragma once

#include <cstdint>

#include "xml_document.h"

// An empty criterion matches anything. With attribValue set, the attribute
// named attribName must hold it, or with no attribName any attribute may.
// Returns the child position of the match, or -1.
int32_t FindChildElement(const XMLDocument& document, int32_t parentIndex, int32_t start, const char* elementName,
                         const char* attribName, const char* attribValue);
