// The three converters against assimp's import of the same files, in one
// process: for every shared model one case of ours (Convert and Free with the
// converter held loaded, as the runtime holds it) and one of assimp
// (aiImportFile with flags 0 and aiReleaseImport). After the runs a table
// gives the time and peak-heap ratios side by side. The frame cases measure
// what a conversion pays for libraries: a converter loaded and unloaded, the
// setup library's load and unload inside Convert, the X converter's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <runtime/core_block.h>
#include <windows.h>

#include "assimp_peer.h"
#include "converter_session.h"
#include "heap_counter.h"
#include "ratio_table.h"

namespace fs = std::filesystem;

namespace {

struct ModelCase {
  std::string kind;       // MDL, MD3, 3DS
  std::string name;       // as the table shows it
  const char* converter;  // our library
  std::string ours;       // the path Convert receives
  std::string peer;       // the path assimp imports
};

fs::path TestData() {
  if (const char* dir = std::getenv("ORVEK_TESTDATA")) return dir;
  return ORVEK_TESTDATA_DIR;
}

std::vector<fs::path> Sorted(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<ModelCase> SharedModels() {
  std::vector<ModelCase> cases;
  const fs::path data = TestData();
  for (const fs::path& file : Sorted(data / "mdl")) {
    if (file.extension() == ".mdl") cases.push_back({"MDL", file.filename(), "Hastrel.dll", file, file});
  }
  // A player model is named by its folder with an extension; assimp reads
  // the three parts when it is given lower.md3.
  for (const fs::path& folder : Sorted(data / "md3")) {
    if (fs::is_directory(folder) && fs::exists(folder / "lower.md3")) {
      cases.push_back({"MD3", folder.filename(), "Mirrowen.dll", folder.string() + ".md3", folder / "lower.md3"});
    }
  }
  for (const fs::path& file : Sorted(data / "3ds")) {
    std::string extension = file.extension();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (extension == ".3ds") cases.push_back({"3DS", file.filename(), "Calbrin.dll", file, file});
  }
  return cases;
}

// Each converter stays loaded for the whole run, as in the runtime.
ConverterSession& Session(const char* converter) {
  static std::vector<std::pair<std::string, std::unique_ptr<ConverterSession>>> sessions;
  for (auto& [name, session] : sessions)
    if (name == converter) return *session;
  sessions.emplace_back(converter, std::make_unique<ConverterSession>(converter));
  return *sessions.back().second;
}

void Ours(benchmark::State& state, const ModelCase& model) {
  ConverterSession& session = Session(model.converter);
  if (!session.Loaded()) {
    state.SkipWithError("converter not loaded");
    return;
  }
  uint32_t size = 0;
  heap::MarkPeak();
  if (!session.ConvertOnce(model.ours, &size)) {
    state.SkipWithError("Convert returned false");
    return;
  }
  state.counters["peak"] = static_cast<double>(heap::PeakSinceMark());
  state.counters["block"] = size;
  for (auto _ : state) {
    if (!session.ConvertOnce(model.ours)) state.SkipWithError("Convert returned false");
  }
}

void Assimp(benchmark::State& state, const ModelCase& model) {
  int64_t faces = peer::FaceCount(model.peer);
  heap::MarkPeak();
  if (faces < 0 || !peer::ImportOnce(model.peer)) {
    state.SkipWithError("assimp refuses the file");
    return;
  }
  state.counters["peak"] = static_cast<double>(heap::PeakSinceMark());
  state.counters["faces"] = static_cast<double>(faces);
  for (auto _ : state) {
    if (!peer::ImportOnce(model.peer)) state.SkipWithError("assimp refuses the file");
  }
}

// A library loaded and unloaded by name, as a converter loads the setup
// library in every Convert, or the runtime a converter.
void LoadAndFree(benchmark::State& state, const std::string& library) {
  for (auto _ : state) {
    HMODULE module = LoadLibraryA(library.c_str());
    if (!module) {
      state.SkipWithError("not loaded");
      break;
    }
    FreeLibrary(module);
  }
}

void Register() {
  for (const ModelCase& model : SharedModels()) {
    std::string stem = model.kind + "/" + model.name;
    benchmark::RegisterBenchmark((stem + "/ours").c_str(), Ours, model)->Unit(benchmark::kMicrosecond);
    if (peer::Available()) {
      benchmark::RegisterBenchmark((stem + "/assimp").c_str(), Assimp, model)->Unit(benchmark::kMicrosecond);
    }
  }
  for (const char* library : {"Hastrel.dll", "Mirrowen.dll", "Calbrin.dll", "OrvekSetupDebug.dll", "tazox.dll"}) {
    benchmark::RegisterBenchmark((std::string("frame/LoadAndFree/") + library).c_str(), LoadAndFree,
                                 std::string(library))
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Texture files and the temporary .x file go to a folder of the run's own.
  fs::path folder = fs::temp_directory_path() / ("orvek-convert-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  runtime::SetDataFolderPath(folder.c_str());
  if (!heap::Counting()) std::fprintf(stderr, "convert_bench: no counting malloc in this build; peaks read 0\n");
  if (!peer::Available()) std::fprintf(stderr, "convert_bench: built without assimp; no peer cases\n");

  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioTable table;
  benchmark::RunSpecifiedBenchmarks(&table);
  table.Print();
  benchmark::Shutdown();
  std::error_code error;
  fs::remove_all(folder, error);
  return 0;
}
