#include "free_search.h"

int32_t RandomSearchStart(int32_t bound, double r) {
  double start = r * static_cast<double>(bound - 1) + 1.0;
  // A draw outside [0, 1] cannot come from the generator; keep the start in
  // range all the same rather than scan from a number the kind cannot hold.
  if (!(start >= 1.0)) return 1;
  if (start >= static_cast<double>(bound)) return bound;
  return static_cast<int32_t>(start);
}
