// Tessary through the plug-in as the runtime calls it, with the arguments a
// hostile script would give; prints the results and the processor time.
// Run it under /usr/bin/time -v for the peak memory.
//   tessary_hostile_scripts range         RESET 0, 2147483647, 1; blocks of 2^30 and 2^30 + 10
//   tessary_hostile_scripts names PAIRS   ADD REFERENCE on 2^PAIRS names sharing one string hash
//   tessary_hostile_scripts ordinary PAIRS   the same count of ordinary names of that length
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <runtime/plugin.h>

#include <colliding_names.h>

namespace {

using runtime::Argument;

double Since(std::clock_t start) { return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }

int AddToEach(runtime::Plugin& plugin, const std::vector<std::string>& names) {
  const runtime::CommandEntry& add = *plugin.Find("ADD REFERENCE", "S");
  std::clock_t start = std::clock();
  int64_t sum = 0;
  for (const std::string& name : names) sum += plugin.Call(add, {Argument::Text(name.c_str())}).integer;
  std::printf("%zu names of %zu bytes: %.3f s processor time, every result 1: %s\n", names.size(),
              names.empty() ? 0 : names[0].size(), Since(start), sum == static_cast<int64_t>(names.size()) ? "yes" : "no");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  runtime::Plugin plugin;
  std::string error;
  if (!plugin.Load("Tessary.dll", &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::string what = argv[1];
  if (what == "range") {
    std::clock_t start = std::clock();
    plugin.Call(*plugin.Find("RESET REFERENCE", "SDDD"),
                {Argument::Text("e"), Argument::Word(0), Argument::Word(2147483647u), Argument::Word(1)});
    const runtime::CommandEntry& block = *plugin.Find("ADD REFERENCE", "SD");
    int32_t first = plugin.Call(block, {Argument::Text("e"), Argument::Word(1073741824u)}).integer;
    int32_t second = plugin.Call(block, {Argument::Text("e"), Argument::Word(1073741834u)}).integer;
    std::printf("blocks: %d, %d; %.3f s processor time\n", first, second, Since(start));
    std::printf("next identifiers:");
    for (int i = 0; i < 3; ++i)
      std::printf(" %d", plugin.Call(*plugin.Find("ADD REFERENCE", "S"), {Argument::Text("e")}).integer);
    std::printf("\n");
    return 0;
  }
  if (what == "names" && argc == 3) return AddToEach(plugin, colliding_names::CollidingNames(std::atoi(argv[2])));
  if (what == "ordinary" && argc == 3) {
    int pairs = std::atoi(argv[2]);
    return AddToEach(plugin, colliding_names::OrdinaryNames(size_t{1} << pairs, pairs * 2 * sizeof(size_t)));
  }
  return 2;
}
