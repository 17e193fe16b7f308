// FIND FREE OBJECT with the first `range` numbers in use: one call into the
// runtime per number tried, the lookup made once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <runtime/plugin.h>
#include <runtime/resource_modules.h>

namespace {

void BM_FindFreeObject(benchmark::State& state) {
  std::string error;
  runtime::Plugin plugin;
  // Either load failing ends the benchmark, with the failing call's error text as the reason for
  // the skip.
  if (!runtime::LoadResourceModules(&error) || !plugin.Load("Ferrisk.dll", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const runtime::CommandEntry* setRandom = plugin.Find("SET RESOURCE SEARCH RANDOM", "L");
  const runtime::CommandEntry* findFree = plugin.Find("FIND FREE OBJECT", "");
  // The search is set with 0 before any number is marked, and stays so for every measured call.
  plugin.Call(*setRandom, {runtime::Argument::Int(0)});
  auto inUse = static_cast<int32_t>(state.range(0));
  runtime::ResetResourceRecords();
  // Numbers 1 to inUse are marked in use, so each call tries inUse + 1 numbers, as counted below.
  for (int32_t n = 1; n <= inUse; ++n) runtime::SetResourceInUse(runtime::ResourceKind::Object, n, true);
  for (auto _ : state) {
    runtime::ClearRuntimeAsks();
    benchmark::DoNotOptimize(plugin.Call(*findFree, {}).integer);
  }
  state.SetItemsProcessed(state.iterations() * (inUse + 1));
  // Unloading and resetting the records leave the next argument to start from empty records.
  plugin.Unload();
  runtime::UnloadResourceModules();
  runtime::ResetResourceRecords();
}
BENCHMARK(BM_FindFreeObject)->Arg(0)->Arg(1000)->Arg(131071);

}  // namespace

BENCHMARK_MAIN();
