// The library's one generator, shared by RANDOM and the random search start.
#pragma once

#include <cstdint>

// The next value in [0, 1]; the first draw after load seeds from the clock.
double NextRandom();
