// Helpers for the store tests: a scratch folder, whole-file reads and writes,
// and runtime strings taken back from the stores.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <runtime/runtime_strings.h>
#include <scratch_folder.h>

namespace store_test {

// The text of a runtime string, which is freed; "(null)" for null.
inline std::string Take(char* runtimeString) {
  if (!runtimeString) return "(null)";
  std::string text = runtimeString;
  runtime::FreeRuntimeString(runtimeString);
  return text;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(missing)";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ScratchFolder : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  ::ScratchFolder scratch_{"orvek-stores"};
  std::string dir_ = scratch_.Folder().string();
};

}  // namespace store_test
