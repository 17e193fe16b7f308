// FIND FREE over one kind of runtime resource.
#pragma once

#include <cstdint>

#include <host/lazy_host_function.h>

// The runtime's exists function of one kind: nonzero when the number is in use.
using ExistsBinding = LazyHostFunction<int32_t(int32_t)>;

// True at load; SET RESOURCE SEARCH RANDOM changes it.
extern bool ResourceSearchRandom;

// The first free number in 1..bound from the search start, or 0. A kind
// whose exists function cannot be bound yet yields 0 without a draw.
int32_t FindFreeResource(int32_t bound, ExistsBinding& exists);
