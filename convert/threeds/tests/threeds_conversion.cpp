/*
 * Writes the bytes to a per-test scratch file, runs Convert3dsToX into a second file, and gathers
 * the result code, the captured standard output and the target's contents, removing both files
 * afterwards. ConvertBytes goes through ConvertFile, which first removes any old target so that
 * targetWritten reflects only this conversion.
 */
#include "threeds_conversion.h"

#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "threeds_to_x.h"

const char kXHeader[] = "xof 0302txt 0032\nHeader {\n1;\n0;\n1;\n}\n";

namespace {
// Unique per test and per run, since tests run side by side; the folder is
// the program's own, removed when it ends.
std::string TemporaryPath(const char* name) {
  // Static, so one folder serves every call in the program.
  static const ScratchFolder folder("threeds");
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string unique = test ? std::string(test->test_suite_name()) + "_" + test->name() : "none";
  for (char& c : unique) {
    if (c == '/') c = '_';
  }
  return folder.Path(unique + "_" + name);
}
}  // namespace

ConversionRun ConvertFile(const std::string& sourcePath) {
  std::string target = TemporaryPath("out.x");
  std::remove(target.c_str());
  ConversionRun run;
  // Flushing before the capture starts and before it is read keeps earlier buffered output out of
  // the trace and this conversion's lines in it.
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  run.result = Convert3dsToX(sourcePath.c_str(), target.c_str());
  std::fflush(stdout);
  run.trace = ::testing::internal::GetCapturedStdout();
  std::ifstream in(target, std::ios::binary);
  if (in) {
    run.targetWritten = true;
    std::ostringstream text;
    text << in.rdbuf();
    run.text = text.str();
  }
  std::remove(target.c_str());
  return run;
}

ConversionRun ConvertBytes(const fixture::Bytes& bytes) {
  std::string source = TemporaryPath("in.3ds");
  {
    std::ofstream out(source, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ConversionRun run = ConvertFile(source);
  std::remove(source.c_str());
  return run;
}
