// SORT ARRAY through Halvenor.dll against std::sort of the same item-pointer
// table with the same less-than, on 1,000,000 items.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <host/word_pointer.h>
#include <runtime/array_blocks.h>
#include <runtime/plugin.h>

#include "array_item_comparators.h"

namespace {

// Every array holds this many items, and SetItemsProcessed multiplies the iteration count by it.
constexpr uint32_t kItems = 1000000;
// These codes go to CreateArray and also index arrays[3] and ArrayItemComparators, so they must
// stay 0, 1 and 2.
constexpr uint32_t kIntegerType = 0, kFloatType = 1, kStringType = 2;

using SortArrayFn = void (*)(uint32_t array);

// The plugin is loaded once, in a function-local static; a failed load only prints its error, and
// a missing "SORT ARRAY" entry yields nullptr, which SortArrayCommand turns into a skipped case.
SortArrayFn PluginSortArray() {
  static runtime::Plugin* plugin = [] {
    auto* p = new runtime::Plugin;
    std::string error;
    if (!p->Load("Halvenor.dll", &error)) std::fprintf(stderr, "%s\n", error.c_str());
    return p;
  }();
  const runtime::CommandEntry* entry = plugin->Find("SORT ARRAY", "H");
  return entry ? reinterpret_cast<SortArrayFn>(plugin->Address(*entry)) : nullptr;
}

// One unsorted array per type, made once; every run sorts a fresh copy of
// its table.
uint32_t UnsortedArray(uint32_t type) {
  static uint32_t arrays[3] = {};
  // A zero entry means that type's array has not been made yet.
  if (arrays[type]) return arrays[type];
  uint32_t array = runtime::CreateArray(type, kItems);
  // A fixed seed per type keeps each type's contents the same from run to run while differing
  // between types.
  std::mt19937 random(42 + type);
  for (uint32_t i = 0; i < kItems; ++i) {
    void* item = runtime::ArrayItem(array, i);
    if (type == kIntegerType) {
      int32_t v = static_cast<int32_t>(random());
      std::memcpy(item, &v, sizeof v);
    } else if (type == kFloatType) {
      float v = std::uniform_real_distribution<float>(-1e6f, 1e6f)(random);
      std::memcpy(item, &v, sizeof v);
    } else {
      // Lengths run from 8 to 16: 8 plus a remainder of 0 to 8.
      std::string text(8 + random() % 9, ' ');
      for (char& c : text) c = static_cast<char>('a' + random() % 26);
      runtime::SetArrayString(array, i, text.c_str());
    }
  }
  arrays[type] = array;
  return array;
}

template <class SortTable>
void RunSorts(benchmark::State& state, uint32_t type, SortTable sortTable) {
  uint32_t array = UnsortedArray(type);
  uint32_t* table = WordToPointer<uint32_t>(array);
  // The unsorted order of the item table is saved once, so that every iteration can restore it.
  std::vector<uint32_t> unsorted(table, table + kItems);
  for (auto _ : state) {
    // Restoring the unsorted table is kept out of the timed part.
    state.PauseTiming();
    std::copy(unsorted.begin(), unsorted.end(), table);
    state.ResumeTiming();
    sortTable(array, table);
    benchmark::ClobberMemory();
  }
  // Both benchmarks for a type share the cached array, so the table is left unsorted for the next
  // benchmark; otherwise, for example, the std::sort case would start on the plugin's sorted
  // output.
  std::copy(unsorted.begin(), unsorted.end(), table);
  state.SetItemsProcessed(state.iterations() * kItems);
}

void SortArrayCommand(benchmark::State& state) {
  SortArrayFn sortArray = PluginSortArray();
  if (!sortArray) {
    state.SkipWithError("Halvenor.dll has no SORT ARRAY");
    return;
  }
  // range(0) is the type given by Arg; the command sorts through the array handle, so the table
  // pointer is ignored.
  RunSorts(state, static_cast<uint32_t>(state.range(0)), [sortArray](uint32_t array, uint32_t*) { sortArray(array); });
}

template <uint32_t Type>
void StdSortSameComparison(benchmark::State& state) {
  RunSorts(state, Type, [](uint32_t, uint32_t* table) {
    // Type is a template argument, so each instantiation calls one fixed comparator from
    // ArrayItemComparators.
    std::sort(table, table + kItems, [](uint32_t a, uint32_t b) { return ArrayItemComparators[Type](a, b); });
  });
}

BENCHMARK(SortArrayCommand)->Arg(kIntegerType)->Arg(kFloatType)->Arg(kStringType)->Unit(benchmark::kMillisecond);
BENCHMARK(StdSortSameComparison<kIntegerType>)->Unit(benchmark::kMillisecond);
BENCHMARK(StdSortSameComparison<kFloatType>)->Unit(benchmark::kMillisecond);
BENCHMARK(StdSortSameComparison<kStringType>)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
