// Reference identifiers of one named entity: a counter and the identifiers
// given back, nothing else.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "free_reference_ids.h"

struct EntityReferences {
  FreeReferenceIDs freeReferenceIDs;  // given back; last in, first out
  int32_t lastReferenceID = 0;        // baseReferenceID - 1 when none handed out
  int32_t baseReferenceID = 1;
  int32_t maxReferenceID = 30000;
  bool canReferenceIDReset = false;
};

// An identifier, or -1 when the counter is exhausted and may not wrap.
int32_t AcquireReferenceID(EntityReferences& refs);
// The first of size consecutive identifiers, or -1.
int32_t AcquireReferenceBlock(EntityReferences& refs, int32_t size);
void ReleaseReferenceID(EntityReferences& refs, int32_t id);
void ResetReferenceIDs(EntityReferences& refs);
// Sets base, maximum (negatives become 0) and wrapping (only 1 turns it on), then resets.
void ResetReferenceInitParam(EntityReferences& refs, int32_t base, int32_t max, int32_t canReset);

// Entity name (bytes, case kept) to its identifiers; records are made on
// first use. Ordered, not hashed: names come from scripts, and no choice of
// names makes a lookup cost more than the comparisons of a balanced tree.
using EntityRegistry = std::map<std::string, EntityReferences>;
