/*
 * Loads the plug-in around each test and matches its random draws against candidate seeds.
 * SomeSeedFits rebuilds the generator for every ordered pair of clock readings in a span and runs
 * the caller's checks on each. It keeps messages only for the report of a failure.
 */
#include "ferrisk_fixture.h"

void FerriskTest::SetUp() {
  runtime::ResetResourceRecords();
  std::string error;
  ASSERT_TRUE(runtime::LoadResourceModules(&error)) << error;
  ASSERT_TRUE(plugin_.Load("Ferrisk.dll", &error)) << error;
  // Counting from here keeps lookups made while loading out of what the tests see.
  platform::ResetProcLookupCounts();
}

void FerriskTest::TearDown() {
  plugin_.Unload();
  // The plug-in goes first, then the resource modules that SetUp loaded before it.
  runtime::UnloadResourceModules();
  runtime::ResetResourceRecords();
}

void FerriskTest::Reload() {
  plugin_.Unload();
  std::string error;
  ASSERT_TRUE(plugin_.Load("Ferrisk.dll", &error)) << error;
  runtime::ClearRuntimeAsks();
  platform::ResetProcLookupCounts();
}

runtime::CallResult FerriskTest::Call(const std::string& name, const std::string& letters,
                                      const std::vector<runtime::Argument>& args) {
  const runtime::CommandEntry* entry = plugin_.Find(name, letters);
  if (!entry) {
    ADD_FAILURE() << "no entry " << name << " taking \"" << letters << "\"";
    // A missing entry fails the test but returns an empty result, so the test can go on.
    return {};
  }
  return plugin_.Call(*entry, args);
}

namespace {
MersenneTwister GeneratorSeeded(uint32_t first, uint32_t second) {
  MersenneTwister generator;
  generator.Seed(FirstUseSeed(first, second));
  return generator;
}

// Enough of a failed match to see how it went wrong.
constexpr size_t kReportedFailures = 20;
}  // namespace

::testing::AssertionResult SomeSeedFits(const SeedSpan& span, const SeedMatch& match,
                                        std::vector<MersenneTwister>* fitting) {
  bool found = false;
  // 64-bit counters, so that a span ending at the last second still ends.
  for (uint64_t first = span.before; first <= span.after; ++first) {
    // second starts at first because the library's second clock read comes after its first; a span
    // 100..101 tries (100,100), (100,101) and (101,101).
    for (uint64_t second = first; second <= span.after; ++second) {
      MersenneTwister expected = GeneratorSeeded(static_cast<uint32_t>(first), static_cast<uint32_t>(second));
      SecondChecks checks(false);
      match(expected, checks);
      if (!checks.Passed()) continue;
      found = true;
      if (fitting) fitting->push_back(expected);
    }
  }
  if (found) return ::testing::AssertionSuccess();

  // On failure one candidate is run again with messages kept, so the report shows concrete
  // mismatches.
  MersenneTwister expected = GeneratorSeeded(span.before, span.before);
  SecondChecks checks(true);
  match(expected, checks);
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  result << "against the seed of seconds (" << span.before << ", " << span.before << "):\n";
  const std::vector<std::string>& failures = checks.Failures();
  for (size_t i = 0; i < failures.size() && i < kReportedFailures; ++i) result << failures[i] << "\n";
  if (failures.size() > kReportedFailures) result << "... and " << failures.size() - kReportedFailures << " more\n";
  result << "no seed of seconds " << span.before << ".." << span.after << " fits";
  return result;
}
