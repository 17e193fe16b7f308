// One draw: tempering and a multiplication, and once in 624 draws the
// regeneration of the block.
#include <benchmark/benchmark.h>

#include "mersenne_twister.h"

namespace {

void BM_NextDouble(benchmark::State& state) {
  MersenneTwister generator;
  generator.Seed(19650218u);
  for (auto _ : state) benchmark::DoNotOptimize(generator.Next());
}
BENCHMARK(BM_NextDouble);

}  // namespace

BENCHMARK_MAIN();
