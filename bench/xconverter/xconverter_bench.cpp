// The X converter alone on .x texts: Convert and Free per text, the library
// held loaded. With --baseline=PATH another build of it (the one of main,
// say) runs beside it on the same texts, its blocks must be byte for byte
// the same, and a table gives the time of this build to the baseline's.
//
//   xconverter_bench [--baseline=PATH] [--write_blocks=DIR] [benchmark flags]
//
// --write_blocks keeps every block as DIR/TEXT.kvx (and TEXT.baseline.kvx)
// for checksumming outside. For a shared 3DS scene the whole conversion by
// Calbrin.dll runs too ("NAME/calbrin"), with this build as its X
// converter, and the table gives this build's share of it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <runtime/core_block.h>
#include <runtime/held_libraries.h>

#include <runtime/loaded_converter.h>
#include "x_text_samples.h"

namespace fs = std::filesystem;

namespace {

uint64_t Fnv1a(const std::vector<unsigned char>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
  return hash;
}

void WriteBlock(const fs::path& path, const std::vector<unsigned char>& block) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
}

// Keeps the fastest repetition's time per benchmark name (nanoseconds per
// iteration) while passing every run on to the console.
class FastestTimes : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      double ns = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond   ? 1e6
                                               : run.time_unit == benchmark::kMicrosecond ? 1e3
                                               : run.time_unit == benchmark::kSecond      ? 1e9
                                                                                          : 1);
      auto [it, added] = fastest_.emplace(run.run_name.function_name, ns);
      if (!added && ns < it->second) it->second = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Fastest(const std::string& name) const {
    auto it = fastest_.find(name);
    return it == fastest_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> fastest_;
};

struct Case {
  XTextSample sample;
  size_t textBytes = 0, blockBytes = 0;
  uint64_t checksum = 0;
};

// Takes "--NAME=VALUE" out of the arguments; benchmark's own stay.
std::string TakeFlag(int* argc, char** argv, const char* name) {
  const std::string prefix = std::string("--") + name + "=";
  std::string value;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      value = argv[i] + prefix.size();
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string baselinePath = TakeFlag(&argc, argv, "baseline");
  const std::string blockFolder = TakeFlag(&argc, argv, "write_blocks");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // This build first, by name from the program's folder; the baseline by
  // its path is then a module of its own.
  runtime::LoadedConverter current("tazox.dll");
  std::unique_ptr<runtime::LoadedConverter> baseline;
  if (!current.Converts()) {
    std::fprintf(stderr, "tazox.dll not loaded\n");
    return 1;
  }
  if (!baselinePath.empty()) {
    baseline = std::make_unique<runtime::LoadedConverter>(fs::absolute(baselinePath).string());
    if (!baseline->Converts()) {
      std::fprintf(stderr, "%s not loaded\n", baselinePath.c_str());
      return 1;
    }
  }

  const fs::path folder = fs::temp_directory_path() / ("xconverter_bench_" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  // Calbrin's temporary text and textures go there too; the runtime's
  // libraries stay loaded as the runtime keeps them.
  runtime::SetDataFolderPath(folder.string().c_str());
  std::string heldError;
  if (!runtime::HoldRuntimeLibraries(&heldError)) std::fprintf(stderr, "%s\n", heldError.c_str());
  runtime::LoadedConverter calbrin("Calbrin.dll");
  std::vector<Case> cases;
  for (const XTextSample& sample : WriteXTextSamples(ORVEK_TESTDATA_DIR "/3ds", folder)) {
    Case c{sample, fs::file_size(sample.path)};
    const std::string path = sample.path.string();
    std::vector<unsigned char> block = current.Block(path);
    if (block.empty()) {
      std::fprintf(stderr, "%s: not converted\n", sample.name.c_str());
      return 1;
    }
    c.blockBytes = block.size();
    c.checksum = Fnv1a(block);
    if (!blockFolder.empty()) WriteBlock(fs::path(blockFolder) / (sample.name + ".kvx"), block);
    if (baseline) {
      std::vector<unsigned char> old = baseline->Block(path);
      if (!blockFolder.empty()) WriteBlock(fs::path(blockFolder) / (sample.name + ".baseline.kvx"), old);
      if (old != block) {
        std::fprintf(stderr, "%s: the block differs from the baseline's\n", sample.name.c_str());
        return 1;
      }
    }
    cases.push_back(c);
  }

  for (const Case& c : cases) {
    const std::string path = c.sample.path.string();
    auto add = [&](const char* which, const runtime::LoadedConverter* session) {
      benchmark::RegisterBenchmark((c.sample.name + "/" + which).c_str(),
                                   [session, path, c](benchmark::State& state) {
                                     for (auto _ : state) {
                                       if (!session->ConvertOnce(path)) state.SkipWithError("not converted");
                                     }
                                     state.counters["faces"] = static_cast<double>(c.sample.faces);
                                     state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.textBytes));
                                   })
          ->Unit(benchmark::kMicrosecond);
    };
    if (baseline) add("baseline", baseline.get());
    add("current", &current);
    if (!c.sample.scene.empty() && calbrin.Converts()) {
      const std::string scene = c.sample.scene.string();
      benchmark::RegisterBenchmark((c.sample.name + "/calbrin").c_str(),
                                   [&calbrin, scene](benchmark::State& state) {
                                     for (auto _ : state) {
                                       if (!calbrin.ConvertOnce(scene)) state.SkipWithError("not converted");
                                     }
                                   })
          ->Unit(benchmark::kMicrosecond);
    }
  }
  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-36s %7s %10s %10s %16s %12s %12s %7s %10s %7s\n", "text", "faces", "text KiB", "block KiB",
              "block FNV-1a", "baseline us", "current us", "ratio", "3DS us", "share");
  for (const Case& c : cases) {
    double now = reporter.Fastest(c.sample.name + "/current"), before = reporter.Fastest(c.sample.name + "/baseline");
    if (now == 0) continue;  // filtered out
    std::printf("%-36s %7zu %10.1f %10.1f %016llx %12.1f %12.1f %6.2fx", c.sample.name.c_str(), c.sample.faces,
                static_cast<double>(c.textBytes) / 1024, static_cast<double>(c.blockBytes) / 1024,
                static_cast<unsigned long long>(c.checksum), before / 1e3, now / 1e3, before > 0 ? now / before : 0);
    const double whole = reporter.Fastest(c.sample.name + "/calbrin");
    if (whole > 0) {
      std::printf(" %10.1f %6.0f%%\n", whole / 1e3, 100 * now / whole);
    } else {
      std::printf(" %10s %7s\n", "-", "-");
    }
  }
  runtime::ReleaseRuntimeLibraries();
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
