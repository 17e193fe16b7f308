// The bound on a load's cost is on its work: processor time, which a busy
// machine does not stretch as it stretches wall time. The whole process's, so
// a load on a thread of its own counts while the caller waits.
#pragma once

#include <ctime>

inline double ProcessorSecondsSince(std::clock_t start) {
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}
