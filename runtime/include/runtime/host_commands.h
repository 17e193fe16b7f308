// Sub-commands of `orvek-host`; each source file of the front end registers
// its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace runtime {

// args are the words after the sub-command; returns the exit code.
using HostCommand = std::function<int(const std::vector<std::string>& args)>;

struct HostCommandRegistrar {
  HostCommandRegistrar(const std::string& name, const std::string& usage, HostCommand command);
};

}  // namespace runtime
