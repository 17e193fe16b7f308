// orvek-host: the runtime stand-in's command line.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <runtime/held_libraries.h>
#include <runtime/host_commands.h>

namespace runtime {
namespace {
// Keeps one name-to-command table filled by HostCommandRegistrar objects. main dispatches argv[1]
// to its command with the remaining arguments, holding the runtime libraries meanwhile; a missing
// or unknown name prints every usage in name order and returns 2.
struct Registered {
  std::string usage;
  HostCommand command;
};
std::map<std::string, Registered>& Commands() {
  // Allocated on first use and never destroyed, so registrars in other files' static initializers
  // can run first, whatever the initialization order.
  static auto* commands = new std::map<std::string, Registered>;
  return *commands;
}
}  // namespace

HostCommandRegistrar::HostCommandRegistrar(const std::string& name, const std::string& usage, HostCommand command) {
  Commands()[name] = Registered{usage, std::move(command)};
}

}  // namespace runtime

int main(int argc, char** argv) {
  auto& commands = runtime::Commands();
  if (argc >= 2) {
    auto it = commands.find(argv[1]);
    if (it != commands.end()) {
      // As the runtime does; a plug-in that needs a missing one fails there.
      runtime::HoldRuntimeLibraries();
      int status = it->second.command(std::vector<std::string>(argv + 2, argv + argc));
      runtime::ReleaseRuntimeLibraries();
      return status;
    }
    std::fprintf(stderr, "orvek-host: unknown command '%s'\n", argv[1]);
  }
  std::fprintf(stderr, "usage:\n");
  for (const auto& [name, reg] : commands) std::fprintf(stderr, "  orvek-host %s\n", reg.usage.c_str());
  return 2;
}
