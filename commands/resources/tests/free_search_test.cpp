// The scan of FIND FREE and its random start, over a table of numbers in use.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "free_search.h"

namespace {

// One scan of ScanForFree: the bound and start it is given, the numbers the probe reports in use,
// the number it must return (0 when none is free) and every number the probe must be asked, in the
// order asked.
struct Case {
  const char* what;
  int32_t bound;
  int32_t start;
  std::set<int32_t> inUse;
  int32_t expected;
  std::vector<int32_t> asked;
};

// Both ends are included, so Range(1, 7) holds the seven numbers 1 to 7; it is empty when low is
// above high.
std::vector<int32_t> Range(int32_t low, int32_t high) {
  std::vector<int32_t> v;
  for (int32_t n = low; n <= high; ++n) v.push_back(n);
  return v;
}

std::set<int32_t> RangeSet(int32_t low, int32_t high) {
  std::vector<int32_t> v = Range(low, high);
  return {v.begin(), v.end()};
}

std::vector<int32_t> Concat(std::vector<int32_t> a, const std::vector<int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The cases show the order of the scan: start, start + 1 and so on up to bound, then 1 upward.
// With bound 100, start 40 and 40 to 100 and 1 in use, it asks 40 to 100, then 1, then 2, and
// returns 2.
TEST(ScanForFree, TriesNumbersInOrderFromTheStartThenWraps) {
  std::set<int32_t> fortyUp = RangeSet(40, 100);
  fortyUp.insert(1);
  const Case cases[] = {
      {"lowest free", 100, 1, {1, 2, 3}, 4, {1, 2, 3, 4}},
      {"all seven lights in use", 7, 1, RangeSet(1, 7), 0, Range(1, 7)},
      {"wrap to below the start", 100, 40, fortyUp, 2, Concat(Range(40, 100), {1, 2})},
      {"only the start free", 100, 40, [] {
         std::set<int32_t> s = RangeSet(1, 100);
         s.erase(40);
         return s;
       }(), 40, {40}},
      {"start at the bound", 64, 64, {64}, 1, {64, 1}},
      {"everything in use from a random start", 32, 17, RangeSet(1, 32), 0, Concat(Range(17, 32), Range(1, 16))},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> asked;
    int32_t found = ScanForFree(c.bound, c.start, [&](int32_t n) {
      asked.push_back(n);
      // ScanForFree takes any nonzero answer from the probe as in use, so 7 serves as well as 1.
      return c.inUse.count(n) ? 7 : 0;  // any nonzero means in use
    });
    EXPECT_EQ(found, c.expected) << c.what;
    EXPECT_EQ(asked, c.asked) << c.what;
  }
}

// Each expected value is r × (bound − 1) + 1, truncated. 0.5 with 101 gives 51. 0.99999999 with
// 131072 gives about 131071.9987, so 131071; only r = 1.0 reaches the bound. A NaN draw gives 1.
TEST(RandomSearchStart, ScalesTheDrawOntoOneToBound) {
  struct StartCase {
    int32_t bound;
    double r;
    int32_t expected;
  };
  const StartCase cases[] = {
      {131072, 0.0, 1},
      {131072, 1.0, 131072},
      {131072, 0.99999999, 131071},  // bound only for exactly 1.0
      {101, 0.5, 51},
      {7, 0.5, 4},
      {255, 2.3283064370807974e-10, 1},
      {1, 0.7, 1},
      {64, std::nan(""), 1},
  };
  for (const StartCase& c : cases)
    EXPECT_EQ(RandomSearchStart(c.bound, c.r), c.expected) << "bound " << c.bound << " r " << c.r;
}

}  // namespace
