// orvek-host run [PLUGIN] SCRIPT: one command a line, results printed. A
// script may load its plug-in itself with a line "LOAD Name.dll".
#include <cstdio>
#include <fstream>
#include <iostream>

#include <runtime/host_commands.h>
#include <runtime/runtime_strings.h>
#include <runtime/script.h>

namespace {

// Runs a script file through runtime::RunScript against an optional plug-in named before it, then
// unloads the plug-in and checks the runtime string allocator's counters. The script is opened
// before any load. Wrong argument counts give 2, and an unopenable script or a failed load gives
// 1.
int RunCommand(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "usage: orvek-host run [PLUGIN] SCRIPT\n");
    return 2;
  }
  const std::string& path = args.back();
  std::ifstream script(path);
  if (!script) {
    std::fprintf(stderr, "orvek-host: cannot open %s\n", path.c_str());
    return 1;
  }
  runtime::Plugin plugin;
  std::string error;
  if (args.size() == 2 && !plugin.Load(args[0], &error)) {
    std::fprintf(stderr, "orvek-host: %s\n", error.c_str());
    return 1;
  }
  int rc = runtime::RunScript(plugin, script, std::cout, std::cerr);
  std::cout.flush();
  plugin.Unload();
  runtime::StringAllocatorStats s = runtime::StringStats();
  if (s.doubleFrees || s.foreignFrees) {
    std::fprintf(stderr, "orvek-host: string allocator saw %zu double and %zu foreign frees\n", s.doubleFrees,
                 s.foreignFrees);
    // Allocator misuse turns a successful run into status 1, while a nonzero status from the
    // script is kept as it is.
    if (rc == 0) rc = 1;
  }
  return rc;
}

runtime::HostCommandRegistrar registrar("run", "run [PLUGIN] SCRIPT", RunCommand);

}  // namespace
