#include "free_reference_ids.h"

void FreeReferenceIDs::Push(int32_t id) { PushAscending(id, id); }

void FreeReferenceIDs::PushAscending(int32_t first, int32_t last) {
  if (last < first) return;
  // Identifiers that continue the back run ascending keep it one run.
  if (!runs_.empty() && runs_.back().last < INT32_MAX && runs_.back().last + 1 == first) {
    runs_.back().last = last;
    return;
  }
  runs_.push_back({first, last});
}

int32_t FreeReferenceIDs::Pop() {
  Run& back = runs_.back();
  int32_t id = back.last;
  if (back.first == back.last) runs_.pop_back();
  else --back.last;
  return id;
}

void FreeReferenceIDs::Clear() {
  // The memory goes too: a long script must not keep the peak of its releases.
  std::vector<Run>().swap(runs_);
}
