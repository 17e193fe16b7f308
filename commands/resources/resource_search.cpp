#include "resource_search.h"

#include "free_search.h"
#include "random_numbers.h"

bool ResourceSearchRandom = true;

int32_t FindFreeResource(int32_t bound, ExistsBinding& exists) {
  // Without the runtime's answer no number is known to be free; an unbound
  // function would answer 0 for everything and make the start look free.
  if (!exists.Bind()) return 0;
  int32_t start = ResourceSearchRandom ? RandomSearchStart(bound, NextRandom()) : 1;
  return ScanForFree(bound, start, exists);
}
