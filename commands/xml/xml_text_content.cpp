/*
 * Gathers a node's text with an explicit stack: leaf kinds give their own value, while container
 * kinds, as HoldsText decides, are walked in document order, appending text and CDATA values and
 * descending only into children that are containers themselves.
 */
#include "xml_text_content.h"

#include <vector>

using xercesc::DOMNode;

namespace {

void AppendValue(std::u16string& out, const DOMNode* node) {
  if (const XMLCh* value = node->getNodeValue()) out += value;
}

bool HoldsText(const DOMNode* node) {
  switch (node->getNodeType()) {
    case DOMNode::ELEMENT_NODE:
    case DOMNode::ENTITY_REFERENCE_NODE:
    case DOMNode::ENTITY_NODE:
    case DOMNode::DOCUMENT_FRAGMENT_NODE:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::u16string CollectTextContent(const DOMNode* node) {
  std::u16string text;
  if (!node) return text;
  switch (node->getNodeType()) {
    case DOMNode::TEXT_NODE:
    case DOMNode::CDATA_SECTION_NODE:
    case DOMNode::COMMENT_NODE:
    case DOMNode::PROCESSING_INSTRUCTION_NODE:
    case DOMNode::ATTRIBUTE_NODE:
      AppendValue(text, node);
      return text;
    default:
      if (!HoldsText(node)) return text;
  }
  // Pre-order walk below node with the next sibling of each open level.
  std::vector<const DOMNode*> open;
  const DOMNode* current = node->getFirstChild();
  // For <a>x<b>y</b>z</a>: x is appended, b pushes z and descends to y, y's null sibling pops z,
  // giving xyz; a popped null sibling just pops again or ends the loop.
  while (current || !open.empty()) {
    if (!current) {
      current = open.back();
      open.pop_back();
      continue;
    }
    const DOMNode* next = current->getNextSibling();
    short type = current->getNodeType();
    if (type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE) {
      AppendValue(text, current);
    } else if (HoldsText(current) && current->getFirstChild()) {
      open.push_back(next);
      current = current->getFirstChild();
      continue;
    }
    current = next;
  }
  return text;
}
