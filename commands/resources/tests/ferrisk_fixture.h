// Ferrisk.dll loaded as the runtime loads it, with the stand-in's resource
// modules in the core data block, and the match of what it drew against the
// seeds the calendar clock allows.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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

// The calendar seconds read before and after an observation. The library
// reads the clock twice on its first draw, so its seed is that of some pair
// first <= second between them; a busy machine can put seconds between the
// two reads as well as around them.
struct SeedSpan {
  uint32_t before = 0;
  uint32_t after = 0;
};

// Runs observe() once between the two readings.
template <class Observe>
SeedSpan ObserveSpan(Observe observe) {
  SeedSpan span;
  span.before = CalendarSeconds();
  observe();
  span.after = CalendarSeconds();
  return span;
}

// Expectations of a recorded observation against one candidate seed. Only
// the report of a failed match keeps the messages; the other candidates are
// only counted.
class SecondChecks {
 public:
  explicit SecondChecks(bool keepMessages) : keepMessages_(keepMessages) {}

  template <class A, class B>
  void Equal(const A& actual, const B& expected, const std::string& what) {
    if (actual == expected) return;
    ++failed_;
    if (keepMessages_)
      failures_.push_back(what + ": got " + ::testing::PrintToString(actual) + ", expected " +
                          ::testing::PrintToString(expected));
  }
  bool Passed() const { return failed_ == 0; }
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  bool keepMessages_;
  int failed_ = 0;
  std::vector<std::string> failures_;
};

// Checks what an observation recorded against the generator of one seed,
// freshly seeded; draws from it advance it.
using SeedMatch = std::function<void(MersenneTwister& expected, SecondChecks& checks)>;

// Success when the generator of some seed of the span passes every check of
// match. Otherwise the failures against the seed of (before, before), then a
// line that no seed of the span fits. fitting, when given, receives every
// generator that passes, as match left it.
::testing::AssertionResult SomeSeedFits(const SeedSpan& span, const SeedMatch& match,
                                        std::vector<MersenneTwister>* fitting = nullptr);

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
