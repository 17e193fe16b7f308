// Reads of a memory store: a value read in a foreign form costs its
// conversion once, then one lookup per read; and the cached store's text.
#include <string>

#include <benchmark/benchmark.h>
#include <runtime/core_block.h>
#include <runtime/runtime_strings.h>

#include "cached_ini_file.h"
#include "memory_store.h"

// A single MemoryStore is kept for all the benchmarks below and rebuilt only when the requested
// entry count differs from the last one.
void* GetCoreData() { return runtime::CoreBlock(); }

namespace {

// Entries are spread over 16 sections by i % 16, so entry 35 lands in Section3 as Key35, and every
// value is the text "12.5".
MemoryStore& FilledStore(int entries) {
  static MemoryStore* store = nullptr;
  static int filled = 0;
  if (!store || filled != entries) {
    delete store;
    store = new MemoryStore;
    for (int i = 0; i < entries; ++i)
      store->SetStr(("Section" + std::to_string(i % 16)).c_str(), ("Key" + std::to_string(i)).c_str(), "12.5");
    filled = entries;
  }
  return *store;
}

void BM_ForeignFormRead(benchmark::State& state) {
  MemoryStore& store = FilledStore(static_cast<int>(state.range(0)));
  // The names are spelled in lower case while the store holds them as Section3 and Key3, and a
  // value stored as text is read as an integer.
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("section3", "key3", 0));
}
BENCHMARK(BM_ForeignFormRead)->Arg(16)->Arg(4096)->Arg(65536);

void BM_TextRead(benchmark::State& state) {
  MemoryStore& store = FilledStore(static_cast<int>(state.range(0)));
  // GetStr hands back a runtime string, which is freed on every iteration so that reads do not
  // pile up.
  for (auto _ : state) runtime::FreeRuntimeString(store.GetStr("SECTION3", "KEY3", nullptr));
}
BENCHMARK(BM_TextRead)->Arg(16)->Arg(4096);

void BM_CachedIniText(benchmark::State& state) {
  MemoryStore& store = FilledStore(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CachedIniText(store));
  // One item per stored entry per iteration, so the rate is in entries written as text.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CachedIniText)->Arg(4096)->Arg(65536);

}  // namespace
