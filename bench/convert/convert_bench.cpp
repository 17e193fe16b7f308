// The three converters against assimp's import of the same files, in one
// process: for every shared model one case of ours (Convert and Free with the
// converter and the runtime's own libraries held loaded, as the runtime
// holds them) and one of assimp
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
#include <runtime/held_libraries.h>
#include <windows.h>

#include "assimp_peer.h"
#include "conversion_floor.h"
#include "converter_session.h"
#include "generated_scenes.h"
#include "heap_counter.h"
#include "layer_share.h"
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

// The run's own folder: data/ takes texture files and the temporary .x file
// and is emptied between cases, scenes/ holds the generated scenes.
fs::path& ScratchFolder() {
  static fs::path folder;
  return folder;
}

fs::path DataFolder() { return ScratchFolder() / "data"; }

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
  // Larger than any shared scene; assimp reads the same files.
  for (const GeneratedScene& scene : WriteGeneratedScenes(ScratchFolder() / "scenes")) {
    cases.push_back({"3DS", scene.name, "Calbrin.dll", scene.path, scene.path});
  }
  return cases;
}

void EmptyDataFolder() {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(DataFolder(), ignored)) fs::remove_all(entry.path(), ignored);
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
  size_t held = 0;
  heap::MarkPeak();
  if (!session.ConvertOnce(model.ours, &size, &held)) {
    state.SkipWithError("Convert returned false");
    return;
  }
  state.counters["peak"] = static_cast<double>(heap::PeakSinceMark());
  state.counters["held"] = static_cast<double>(held);
  state.counters["block"] = size;
  for (auto _ : state) {
    if (!session.ConvertOnce(model.ours)) state.SkipWithError("Convert returned false");
  }
}

// The conversion again, its stack sampled: which share of it the layer takes
// (layer_share.h). Apart from the ours case, whose time the sampling would
// slow.
void Layer(benchmark::State& state, const ModelCase& model) {
  ConverterSession& session = Session(model.converter);
  if (!session.Loaded() || !session.ConvertOnce(model.ours)) {
    state.SkipWithError("Convert returned false");
    return;
  }
  if (!layer::StartSampling()) {
    state.SkipWithError("the layer's code cannot be sampled");
    return;
  }
  for (auto _ : state) {
    if (!session.ConvertOnce(model.ours)) state.SkipWithError("Convert returned false");
  }
  const layer::Share share = layer::StopSampling();
  state.counters["samples"] = static_cast<double>(share.samples);
  state.counters["layer"] = share.Fraction();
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

// The files our conversion of the model reads and writes, and the chained
// converter it runs.
bool MakeFloor(const ModelCase& model, ConversionFloor* floor) {
  if (model.kind == "MD3") {
    const fs::path folder = fs::path(model.ours).replace_extension();
    for (const char* part : {"lower.md3", "upper.md3", "head.md3"}) floor->reads.push_back(folder / part);
    return true;
  }
  floor->reads.push_back(model.ours);
  EmptyDataFolder();
  if (model.kind == "3DS") return AddChainedXText(model.ours, DataFolder(), floor);
  if (!Session(model.converter).ConvertOnce(model.ours)) return false;
  AddWrittenFiles(DataFolder(), floor);
  return true;
}

void Floor(benchmark::State& state, const ModelCase& model) {
  ConversionFloor floor;
  if (!MakeFloor(model, &floor) || !RunFloorOnce(floor)) {
    state.SkipWithError("no floor for this model");
    return;
  }
  for (auto _ : state) {
    if (!RunFloorOnce(floor)) state.SkipWithError("floor failed");
  }
}

// A library loaded and unloaded by name, as a converter loads the setup
// library in every Convert, or the runtime a converter. Unheld, the
// runtime's libraries are let go for the case: every load is a search and a
// mapping of the file.
void LoadAndFree(benchmark::State& state, const std::string& library, bool held) {
  if (!held) runtime::ReleaseRuntimeLibraries();
  for (auto _ : state) {
    HMODULE module = LoadLibraryA(library.c_str());
    if (!module) {
      state.SkipWithError("not loaded");
      break;
    }
    FreeLibrary(module);
  }
  if (!held) runtime::HoldRuntimeLibraries();
}

double Fastest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

void Register() {
  // First, while no converter is held by a model case: a converter's load
  // and unload is then the whole of it.
  for (const char* library : {"Hastrel.dll", "Mirrowen.dll", "Calbrin.dll", "tazox.dll", "OrvekSetupDebug.dll"}) {
    for (bool held : {true, false}) {
      std::string name = std::string("frame/LoadAndFree/") + library + (held ? "/held" : "/unheld");
      benchmark::RegisterBenchmark(name.c_str(), LoadAndFree, std::string(library), held)
          ->Unit(benchmark::kMicrosecond)
          ->ComputeStatistics("min", Fastest);
    }
  }
  for (const ModelCase& model : SharedModels()) {
    std::string stem = model.kind + "/" + model.name;
    benchmark::RegisterBenchmark((stem + "/ours").c_str(), Ours, model)
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", Fastest);
    benchmark::RegisterBenchmark((stem + "/floor").c_str(), Floor, model)
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", Fastest);
    benchmark::RegisterBenchmark((stem + "/layer").c_str(), Layer, model)->Unit(benchmark::kMicrosecond);
    if (peer::Available()) {
      benchmark::RegisterBenchmark((stem + "/assimp").c_str(), Assimp, model)
          ->Unit(benchmark::kMicrosecond)
          ->ComputeStatistics("min", Fastest);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  fs::path& folder = ScratchFolder();
  folder = fs::temp_directory_path() / ("orvek-convert-bench-" + std::to_string(getpid()));
  fs::create_directories(DataFolder());
  runtime::SetDataFolderPath(DataFolder().c_str());
  std::string error;
  if (!runtime::HoldRuntimeLibraries(&error)) std::fprintf(stderr, "convert_bench: %s\n", error.c_str());
  if (!heap::Counting()) std::fprintf(stderr, "convert_bench: no counting malloc in this build; peaks read 0\n");
  if (!peer::Available()) std::fprintf(stderr, "convert_bench: built without assimp; no peer cases\n");

  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioTable table;
  benchmark::RunSpecifiedBenchmarks(&table);
  table.Print();
  benchmark::Shutdown();
  runtime::ReleaseRuntimeLibraries();
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
