#include "random_numbers.h"

#include "mersenne_twister.h"

namespace {
// Constant-initialised: unseeded (index 625) before any code of the library runs.
constinit MersenneTwister g_generator;
}  // namespace

double NextRandom() { return g_generator.Next(); }
