#include "entity_references.h"

#include <algorithm>

int32_t AcquireReferenceID(EntityReferences& refs) {
  if (!refs.freeReferenceIDs.Empty()) return refs.freeReferenceIDs.Pop();
  if (refs.lastReferenceID < refs.maxReferenceID) return ++refs.lastReferenceID;
  if (refs.canReferenceIDReset) return refs.lastReferenceID = refs.baseReferenceID;
  return -1;
}

int32_t AcquireReferenceBlock(EntityReferences& refs, int32_t size) {
  // A block holds at least one identifier: an empty or negative one has no
  // first identifier to give.
  if (size <= 0) return -1;
  // 64-bit sums: a maximum near 2^31 - 1 must not wrap the comparisons.
  int64_t base = refs.baseReferenceID, max = refs.maxReferenceID, last = refs.lastReferenceID;
  if (size >= max - base) return -1;
  if (last + size <= max) {
    refs.lastReferenceID = static_cast<int32_t>(last + size);
    return static_cast<int32_t>(last + 1);
  }
  if (!refs.canReferenceIDReset) return -1;
  // The rest of the range goes back as ReleaseReferenceID would give it,
  // ascending and each within base..max, but as one run.
  refs.freeReferenceIDs.PushAscending(static_cast<int32_t>(std::max(last + 1, base)), refs.maxReferenceID);
  refs.lastReferenceID = static_cast<int32_t>(base + size - 1);
  return refs.baseReferenceID;
}

void ReleaseReferenceID(EntityReferences& refs, int32_t id) {
  if (refs.baseReferenceID <= id && id <= refs.maxReferenceID) refs.freeReferenceIDs.Push(id);
}

void ResetReferenceIDs(EntityReferences& refs) {
  // A base of 0 puts the counter at -1; the base is never negative, so this
  // cannot leave the 32-bit range.
  refs.lastReferenceID = refs.baseReferenceID - 1;
  refs.freeReferenceIDs.Clear();
}

void ResetReferenceInitParam(EntityReferences& refs, int32_t base, int32_t max, int32_t canReset) {
  refs.baseReferenceID = base < 0 ? 0 : base;
  refs.maxReferenceID = max < 0 ? 0 : max;
  refs.canReferenceIDReset = canReset == 1;
  ResetReferenceIDs(refs);
}
