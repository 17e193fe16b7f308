// The side-by-side table printed after the runs: for every model, our time
// and peak heap against assimp's of the same file.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// Passes every run on to the console and keeps, per benchmark name, the
// real time of one iteration (nanoseconds) and the counters; with
// repetitions, those of the fastest repetition.
class RatioTable : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // Pairs "KIND/MODEL/ours" with "KIND/MODEL/assimp" and prints one row each.
  void Print() const;

 private:
  struct Figures {
    double nanoseconds = 0;
    int rank = 0;  // a single run 0, the median 1, the minimum 2
    std::map<std::string, double> counters;
  };
  std::map<std::string, Figures> runs_;
};
