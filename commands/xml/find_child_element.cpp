/*
 * Scans a parent's children from position start for the first one of node type 0 that meets the
 * name and attribute criteria, and returns its position, not its node index.
 */
#include "find_child_element.h"

#include <cstring>

namespace {

bool IsEmpty(const char* text) { return !text || !*text; }

}  // namespace

int32_t FindChildElement(const XMLDocument& document, int32_t parentIndex, int32_t start, const char* elementName,
                         const char* attribName, const char* attribValue) {
  int32_t count = document.GetChildCount(parentIndex);
  // A start equal to count passes this check, but the loop never runs, so it yields -1 too.
  if (start < 0 || start > count || count < 1) return -1;
  for (int32_t p = start; p < count; ++p) {
    int32_t child = document.GetChildIndex(parentIndex, p);
    if (document.GetNodeType(child) != 0) continue;
    if (!IsEmpty(elementName) && document.GetNodeName(child) != elementName) continue;
    if (!IsEmpty(attribName) && !document.HasAttribute(child, attribName)) continue;
    if (IsEmpty(attribValue)) return p;
    if (!IsEmpty(attribName)) {
      if (document.GetAttributeValueByName(child, attribName) == attribValue) return p;
      continue;
    }
    // With a value but no attribute name, any attribute holding that value makes the child match.
    int32_t attributes = document.GetAttributeCount(child);
    for (int32_t a = 0; a < attributes; ++a)
      if (document.GetAttributeValue(child, a) == attribValue) return p;
  }
  return -1;
}
