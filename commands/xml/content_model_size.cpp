/*
 * Walks a Xerces content-spec tree with an explicit stack instead of recursion.
 * MeasureContentModel counts every node and the particles among them. DismantleContentModel
 * detaches each node's children, deletes those the node adopted, and repeats on them until none is
 * left.
 */
#include "content_model_size.h"

#include <vector>

using namespace xercesc;

ContentModelSize MeasureContentModel(const ContentSpecNode* root, uint64_t limit) {
  ContentModelSize size;
  std::vector<const ContentSpecNode*> pending;
  if (root) pending.push_back(root);
  // Once nodes passes limit the loop ends with work still pending, so the counts stop at limit + 1
  // nodes.
  while (!pending.empty() && size.nodes <= limit) {
    const ContentSpecNode* node = pending.back();
    pending.pop_back();
    ++size.nodes;
    // Only the low four bits of the type are compared, so flag bits above them do not change which
    // nodes count as particles.
    const auto type = node->getType() & 0x0f;
    if (type == ContentSpecNode::Leaf || type == ContentSpecNode::Any || type == ContentSpecNode::Any_Other ||
        type == ContentSpecNode::Any_NS)
      ++size.particles;
    if (node->getFirst()) pending.push_back(node->getFirst());
    if (node->getSecond()) pending.push_back(node->getSecond());
  }
  return size;
}

void DismantleContentModel(ContentSpecNode* root) {
  if (!root) return;
  std::vector<ContentSpecNode*> owned;
  auto takeChildren = [&owned](ContentSpecNode* node) {
    // Ownership is read before orphaning. Both children are detached either way, but only adopted
    // ones are deleted, so nodes the tree merely points to stay alive.
    const bool ownsFirst = node->isFirstAdopted();
    const bool ownsSecond = node->isSecondAdopted();
    ContentSpecNode* first = node->orphanFirst();
    ContentSpecNode* second = node->orphanSecond();
    if (first && ownsFirst) owned.push_back(first);
    if (second && ownsSecond) owned.push_back(second);
  };
  takeChildren(root);
  while (!owned.empty()) {
    ContentSpecNode* node = owned.back();
    owned.pop_back();
    takeChildren(node);
    // Its children were detached just above, so its destructor has nothing to recurse into.
    delete node;
  }
}
