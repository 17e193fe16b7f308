// A DTD content model as the library holds it: a tree of particle nodes
// whose sequences and choices are chains, each node owning the next. Walked
// and taken apart here without recursion, so that a model too large for the
// library's own recursive walks never reaches them.
#pragma once

#include <cstdint>

#include <xercesc/validators/common/ContentSpecNode.hpp>

struct ContentModelSize {
  uint64_t particles = 0;  // element names and wildcards
  uint64_t nodes = 0;      // those, their repeats and the links of their chains
};

// The size of the tree under root; stops counting once nodes pass limit.
ContentModelSize MeasureContentModel(const xercesc::ContentSpecNode* root, uint64_t limit);

// Deletes every node the root owns, one at a time, and leaves root without
// children, so that its own destructor has nothing to recurse into.
void DismantleContentModel(xercesc::ContentSpecNode* root);
