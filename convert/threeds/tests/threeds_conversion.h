// Runs Convert3dsToX over bytes held in memory and collects the .x text and
// the trace it printed.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <threeds_chunk_builder.h>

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

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The .x text after its header, from a conversion that must have succeeded.
inline std::string Body(const ConversionRun& run) {
  EXPECT_EQ(run.result, 0);
  const std::string header = kXHeader;
  EXPECT_EQ(run.text.compare(0, header.size(), header), 0) << run.text;
  return run.text.size() >= header.size() ? run.text.substr(header.size()) : "";
}
