// orvek-host commands PLUGIN: the string table, one entry a line, in id order.
#include <algorithm>
#include <cstdio>
#include <string>

#include <platform_resources.h>
#include <runtime/host_commands.h>

namespace {

// Reads the string table of the single file argument and prints each entry as tab-separated id,
// language and text. Wrong usage returns 2, and a read error prints the reader's message and
// returns 1.
int ListCommands(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: orvek-host commands PLUGIN\n");
    return 2;
  }
  std::vector<platform::ResourceString> strings;
  std::string error;
  if (!platform::ReadStringTableFile(args[0], &strings, &error)) {
    std::fprintf(stderr, "orvek-host: %s\n", error.c_str());
    return 1;
  }
  // std::sort is not stable, so entries sharing an id may print in any order.
  std::sort(strings.begin(), strings.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  for (const auto& s : strings) std::printf("%u\t%u\t%s\n", s.id, s.language, s.text.c_str());
  return 0;
}

runtime::HostCommandRegistrar registrar("commands", "commands PLUGIN", ListCommands);

}  // namespace
