// Ferrisk.dll loaded as the runtime loads it, with the stand-in's resource
// modules in the core data block.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform_testing.h>
#include <runtime/plugin.h>
#include <runtime/resource_modules.h>

#include "mersenne_twister.h"

class FerriskTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Unloads and loads the plug-in again: a fresh, unseeded generator.
  void Reload();

  runtime::CallResult Call(const std::string& name, const std::string& letters,
                           const std::vector<runtime::Argument>& args = {});
  int32_t FindFree(const std::string& kind) { return Call("FIND FREE " + kind, "").integer; }
  void SetSearchRandom(int32_t flag) { Call("SET RESOURCE SEARCH RANDOM", "L", {runtime::Argument::Int(flag)}); }
  double Random() { return Call("RANDOM", "").real; }

  static void MarkInUse(runtime::ResourceKind kind, int32_t low, int32_t high) {
    for (int32_t n = low; n <= high; ++n) runtime::SetResourceInUse(kind, n, true);
  }

  runtime::Plugin plugin_;
};

// The generator as the library seeds it when its first draw falls in
// calendar second t.
inline MersenneTwister GeneratorSeededAt(uint32_t t) {
  MersenneTwister generator;
  generator.Seed(FirstUseSeed(t, t));
  return generator;
}

// Expectations of one attempt at a clock-seeded observation; reported only
// for the attempt whose second held still, since only that one knows the seed.
class SecondChecks {
 public:
  template <class A, class B>
  void Equal(const A& actual, const B& expected, const std::string& what) {
    if (!(actual == expected))
      failures_.push_back(what + ": got " + ::testing::PrintToString(actual) + ", expected " +
                          ::testing::PrintToString(expected));
  }
  void True(bool condition, const std::string& what) {
    if (!condition) failures_.push_back(what);
  }
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  std::vector<std::string> failures_;
};

// Runs observe(t, checks) with t the calendar second before it, again while
// the second changes during it, so that t is the second the library's first
// draw saw. observe starts from a freshly loaded plug-in (Reload). False when
// the clock never held still.
template <class Observe>
bool ObserveWithinOneSecond(Observe observe) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    SecondChecks checks;
    uint32_t before = CalendarSeconds();
    observe(before, checks);
    if (CalendarSeconds() != before) continue;
    for (const std::string& failure : checks.Failures()) ADD_FAILURE() << failure;
    return true;
  }
  return false;
}

inline uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

inline float BitsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
