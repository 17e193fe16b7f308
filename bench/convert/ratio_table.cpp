/*
 * Collects benchmark results as they are reported and afterwards prints a comparison table.
 * ReportRuns keeps one set of figures per function name, taken from its best-ranked run, and still
 * passes every run to the console reporter. Print pairs each "/ours" entry with the "/assimp",
 * "/floor" and "/layer" entries of the same stem, then lists the "frame/" load-and-unload times.
 * Print is useful only after RunSpecifiedBenchmarks has reported all runs.
 */
#include "ratio_table.h"

#include <cstdio>
#include <vector>

namespace {

// Converts the adjusted real time to nanoseconds by its unit; for example, 2.5 in kMillisecond
// becomes 2.5e6.
double NanosecondsPerIteration(const benchmark::BenchmarkReporter::Run& run) {
  double perUnit = 1;
  switch (run.time_unit) {
    case benchmark::kSecond: perUnit = 1e9; break;
    case benchmark::kMillisecond: perUnit = 1e6; break;
    case benchmark::kMicrosecond: perUnit = 1e3; break;
    case benchmark::kNanosecond: perUnit = 1; break;
  }
  return run.GetAdjustedRealTime() * perUnit;
}

// A missing counter reads as 0, so a case that never set it prints 0.
double Counter(const std::map<std::string, double>& counters, const char* name) {
  auto it = counters.find(name);
  return it == counters.end() ? 0 : it->second;
}

}  // namespace

void RatioTable::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    // With repetitions the fastest stands for the case: on a shared machine
    // the other runs measure the neighbours as well.
    int rank = 0;
    // A plain run ranks 0, a median 1 and a min 2; aggregates such as mean or stddev are skipped.
    if (run.run_type == Run::RT_Aggregate) {
      if (run.aggregate_name == "min") {
        rank = 2;
      } else if (run.aggregate_name == "median") {
        rank = 1;
      } else {
        continue;
      }
    }
    Figures& figures = runs_[run.run_name.function_name];
    // A run of equal rank replaces the stored one, so among plain repetitions the last one stays
    // until a median or min arrives.
    if (rank < figures.rank) continue;
    figures.rank = rank;
    figures.nanoseconds = NanosecondsPerIteration(run);
    // Counters are merged by key; keys from an earlier run that this run lacks are kept.
    for (const auto& [key, counter] : run.counters) figures.counters[key] = counter.value;
  }
  ConsoleReporter::ReportRuns(runs);
}

void RatioTable::Print() const {
  std::printf("\n%-6s %-32s %8s %10s %10s %7s %10s %7s %10s %10s %10s %10s %7s %10s %6s\n", "kind", "model", "faces",
              "ours us", "assimp us", "time", "floor us", "floor", "ours KiB", "assimp KiB", "block KiB", "held KiB",
              "peak", "peak-block", "layer");
  for (const auto& [name, ours] : runs_) {
    const std::string suffix = "/ours";
    // Only names ending in "/ours" start a row; the size check also excludes a name that is
    // exactly "/ours".
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    std::string stem = name.substr(0, name.size() - suffix.size());
    size_t slash = stem.find('/');
    // Splits at the first slash: "3DS/grid_6000.3ds" gives kind "3DS" and model "grid_6000.3ds".
    std::string kind = stem.substr(0, slash), model = slash == std::string::npos ? "" : stem.substr(slash + 1);
    auto peer = runs_.find(stem + "/assimp");
    double oursPeak = Counter(ours.counters, "peak") / 1024, block = Counter(ours.counters, "block") / 1024;
    double held = Counter(ours.counters, "held") / 1024;
    auto floor = runs_.find(stem + "/floor");
    double floorNs = floor == runs_.end() ? 0 : floor->second.nanoseconds;
    // The layer's share of the conversion, from the case that samples it.
    auto layer = runs_.find(stem + "/layer");
    char layerShare[16] = "-";
    if (layer != runs_.end() && Counter(layer->second.counters, "samples") > 0) {
      std::snprintf(layerShare, sizeof layerShare, "%.0f%%", 100 * Counter(layer->second.counters, "layer"));
    }
    // Without an assimp case, the ratio and peer columns print dashes.
    if (peer == runs_.end()) {
      std::printf("%-6s %-32s %8s %10.1f %10s %7s %10.1f %7s %10.0f %10s %10.0f %10.0f %7s %10s %6s\n", kind.c_str(),
                  model.c_str(), "-", ours.nanoseconds / 1e3, "-", "-", floorNs / 1e3, "-", oursPeak, "-", block, held,
                  "-", "-", layerShare);
      continue;
    }
    const Figures& other = peer->second;
    double peerPeak = Counter(other.counters, "peak") / 1024;
    double faces = Counter(other.counters, "faces");
    // The last column is the peak without the block itself, against
    // assimp's: the block is the result, the rest is the cost of making it.
    std::printf("%-6s %-32s %8.0f %10.1f %10.1f %6.2fx %10.1f %6.2fx %10.0f %10.0f %10.0f %10.0f %6.2fx %9.2fx %6s\n",
                kind.c_str(), model.c_str(), faces, ours.nanoseconds / 1e3, other.nanoseconds / 1e3,
                ours.nanoseconds / other.nanoseconds, floorNs / 1e3, floorNs / other.nanoseconds, oursPeak, peerPeak,
                block, held,
                peerPeak > 0 ? oursPeak / peerPeak : 0, peerPeak > 0 ? (oursPeak - block) / peerPeak : 0, layerShare);
  }
  std::printf("\n%-48s %10s\n", "library loaded and unloaded", "us");
  for (const auto& [name, figures] : runs_) {
    // Adding 6 skips the "frame/" prefix, so the row shows the library and its held or unheld
    // suffix.
    if (name.rfind("frame/", 0) == 0) std::printf("%-48s %10.1f\n", name.c_str() + 6, figures.nanoseconds / 1e3);
  }
  std::fflush(stdout);
}
