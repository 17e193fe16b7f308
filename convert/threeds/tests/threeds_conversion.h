// Runs Convert3dsToX over bytes held in memory and collects the .x text and
// the trace it printed.
#pragma once

#include <cstdint>
#include <string>

#include "threeds_fixture.h"

struct ConversionRun {
  int32_t result = 0;
  std::string text;   // the target file, empty when none was written
  std::string trace;  // standard output of both passes
  bool targetWritten = false;
};

ConversionRun ConvertBytes(const fixture::Bytes& bytes);
ConversionRun ConvertFile(const std::string& sourcePath);
// The .x header every written text starts with.
extern const char kXHeader[];
