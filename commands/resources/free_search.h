// The scan behind every FIND FREE: from a start number up to the kind's
// bound, then from 1 up to the start, stopping at the first number that the
// runtime's exists function reports as free.
#pragma once

#include <cstdint>

// The start for a random search from a draw r in [0, 1]: the integer part of
// r * (bound - 1) + 1, so bound itself only for r == 1.0.
int32_t RandomSearchStart(int32_t bound, double r);

// Asks exists(number) once per number tried; 0 when all of 1..bound are in
// use. Bounds are the fixed per-kind limits, far below INT32_MAX.
template <class Exists>
int32_t ScanForFree(int32_t bound, int32_t start, Exists&& exists) {
  for (int32_t number = start; number <= bound; ++number)
    if (exists(number) == 0) return number;
  for (int32_t number = 1; number < start; ++number)
    if (exists(number) == 0) return number;
  return 0;
}
