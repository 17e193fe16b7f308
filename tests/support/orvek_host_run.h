// Runs the orvek-host program of the build as a person runs it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct HostRun {
  int status = -1;    // as the shell reports it
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string output; // standard output and standard error together
};

inline HostRun RunOrvekHost(const std::string& arguments) {
  const std::string command = std::string(ORVEK_BIN_DIR) + "/orvek-host " + arguments + " 2>&1";
  HostRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  run.status = pclose(pipe);
  run.exitCode = run.status != -1 && WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
  return run;
}
