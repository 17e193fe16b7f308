// LOAD XML against the XML library's parse alone with the same features, on
// a generated 2 MB mixed document, a 2 MB one nested as deep as a load
// accepts, and a 100 MB flat one, and the unload
// (DELETE XML) against the load. Times are processor time of the thread;
// each case reports, beside its time, the heap it holds once loaded
// ("held_MB").
//
// The flat document takes minutes per case; routine runs leave it out:
//   vorlith_load_bench --benchmark_filter=2MB
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <ctime>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include <runtime/plugin.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path* folder = [] {
    auto* p = new fs::path(fs::temp_directory_path() / ("vorlith-load-bench-" + std::to_string(getpid())));
    fs::create_directories(*p);
    return p;
  }();
  return *folder;
}

struct RemoveFolder {
  ~RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
  }
} g_remove;

// One level of items under the document element, each with two attributes
// and a text: the shape of a long log or table export.
void WriteFlat(std::ofstream& out, uint64_t bytes) {
  out << "<?xml version='1.0'?>\n<table name='flat'>\n";
  uint64_t written = 40;
  for (uint64_t n = 0; written < bytes; ++n) {
    std::string line = " <row id='" + std::to_string(n) + "' kind='k" + std::to_string(n % 13) + "'>value " +
                       std::to_string(n * 7) + "</row>\n";
    out << line;
    written += line.size();
  }
  out << "</table>\n";
}

// Nested rooms with attributes, texts, comments, CDATA, character and
// entity references and processing instructions: the shape of a level file.
// No DTD: with one, the load validates against it.
void WriteMixed(std::ofstream& out, uint64_t bytes) {
  out << "<?xml version='1.0'?>\n<level name='mixed'>\n";
  uint64_t written = 100;
  for (uint64_t r = 0; written < bytes; ++r) {
    std::string room = " <room id='r" + std::to_string(r) + "' light='" + std::to_string(r % 7) +
                       "'>\n  <!-- room " + std::to_string(r) + " -->\n  <title>Room &amp; hall " +
                       std::to_string(r) + " by &quot;Orvek&quot;</title>\n  <doors>\n";
    for (int d = 0; d < 3; ++d)
      room += "   <door to='r" + std::to_string(r + d + 1) + "' locked='" + (d == 1 ? "yes" : "no") + "'/>\n";
    room += "  </doors>\n  <items>\n";
    for (int i = 0; i < 4; ++i)
      room += "   <item kind='k" + std::to_string(i) + "' n='" + std::to_string(r * 4 + i) +
              "'><name>thing&#32;" + std::to_string(i) + "</name><weight unit='kg'>" + std::to_string(i * 3) +
              ".5</weight></item>\n";
    room += "  </items>\n  <script><![CDATA[if a < b then open(" + std::to_string(r) +
            ")]]></script>\n  <?editor pos='" + std::to_string(r) + "'?>\n </room>\n";
    out << room;
    written += room.size();
  }
  out << "</level>\n";
}

// Runs of elements nested as deep as a load accepts: the library's cost per
// element grows with the depth, so this is the dearest shape per byte.
void WriteDeep(std::ofstream& out, uint64_t bytes) {
  out << "<?xml version='1.0'?>\n<deep>\n";
  uint64_t written = 30;
  while (written < bytes) {
    std::string run;
    for (int d = 0; d < 255; ++d) run += "<n>";
    for (int d = 0; d < 255; ++d) run += "</n>";
    run += "\n";
    out << run;
    written += run.size();
  }
  out << "</deep>\n";
}

const std::string& Document(const std::string& kind) {
  static std::map<std::string, std::string> paths;
  auto found = paths.find(kind);
  if (found != paths.end()) return found->second;
  std::string path = (Folder() / (kind + ".xml")).string();
  std::ofstream out(path);
  if (kind == "Flat100MB") WriteFlat(out, uint64_t{100} << 20);
  else if (kind == "Deep2MB") WriteDeep(out, uint64_t{2} << 20);
  else WriteMixed(out, uint64_t{2} << 20);
  if (!out) throw std::runtime_error("cannot write " + path);
  return paths[kind] = path;
}

double HeldBytes() { return static_cast<double>(mallinfo2().uordblks); }

template <class F>
F Export(runtime::Plugin& plugin, const char* name, const char* arguments) {
  const runtime::CommandEntry* entry = plugin.Find(name, arguments);
  if (!entry) throw std::runtime_error(std::string("no entry ") + name);
  return reinterpret_cast<F>(plugin.Address(*entry));
}

// The thread's processor time: the machine that runs this may be shared,
// and the ratios should not move with its load.
struct ThreadClock {
  static double Now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
};

void XercesParse(benchmark::State& state, const std::string& kind) {
  using namespace xercesc;
  const std::string& path = Document(kind);
  XMLPlatformUtils::Initialize();
  {
    DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(u"LS");
    SecurityManager security;
    security.setEntityExpansionLimit(10000);
    double held = 0;
    for (auto _ : state) {
      double before = HeldBytes();
      double start = ThreadClock::Now();
      DOMLSParser* parser = impl->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
      DOMConfiguration* config = parser->getDomConfig();
      config->setParameter(XMLUni::fgDOMNamespaces, true);
      config->setParameter(XMLUni::fgXercesSchema, true);
      config->setParameter(XMLUni::fgDOMValidateIfSchema, true);
      config->setParameter(XMLUni::fgDOMDatatypeNormalization, true);
      config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
      config->setParameter(XMLUni::fgXercesSecurityManager, static_cast<void*>(&security));
      benchmark::DoNotOptimize(parser->parseURI(path.c_str()));
      state.SetIterationTime(ThreadClock::Now() - start);
      held = HeldBytes() - before;
      parser->release();
    }
    state.counters["held_MB"] = held / (1 << 20);
  }
  XMLPlatformUtils::Terminate();
}

struct Vorlith {
  runtime::Plugin plugin;
  void (*loadXml)(const char*, int32_t, uint32_t) = nullptr;
  void (*deleteXml)(int32_t) = nullptr;
  uint32_t (*exists)(int32_t) = nullptr;
  bool Start(benchmark::State& state) {
    std::string error;
    if (!plugin.Load("Vorlith.dll", &error)) {
      state.SkipWithError(error.c_str());
      return false;
    }
    loadXml = Export<void (*)(const char*, int32_t, uint32_t)>(plugin, "LOAD XML", "SLD");
    deleteXml = Export<void (*)(int32_t)>(plugin, "DELETE XML", "L");
    exists = Export<uint32_t (*)(int32_t)>(plugin, "XML EXIST", "L");
    return true;
  }
};

// LOAD XML alone: the parse with its bounds and guard, and the node index.
void LoadXml(benchmark::State& state, const std::string& kind) {
  const std::string& path = Document(kind);
  Vorlith vorlith;
  if (!vorlith.Start(state)) return;
  double held = 0;
  for (auto _ : state) {
    double before = HeldBytes();
    double start = ThreadClock::Now();
    vorlith.loadXml(path.c_str(), 1, 1);
    state.SetIterationTime(ThreadClock::Now() - start);
    held = HeldBytes() - before;
    if (!vorlith.exists(1)) {
      state.SkipWithError("the document did not load");
      return;
    }
    vorlith.deleteXml(1);
  }
  state.counters["held_MB"] = held / (1 << 20);
}

// DELETE XML of a loaded document: the DOM and the index going.
void UnloadXml(benchmark::State& state, const std::string& kind) {
  const std::string& path = Document(kind);
  Vorlith vorlith;
  if (!vorlith.Start(state)) return;
  for (auto _ : state) {
    vorlith.loadXml(path.c_str(), 1, 1);
    double start = ThreadClock::Now();
    vorlith.deleteXml(1);
    state.SetIterationTime(ThreadClock::Now() - start);
  }
}

void Register(const char* kind, int iterations) {
  std::string k = kind;
  for (auto [name, function] : {std::pair{"XercesParse/", &XercesParse}, std::pair{"LoadXML/", &LoadXml},
                                std::pair{"UnloadXML/", &UnloadXml}})
    benchmark::RegisterBenchmark((name + k).c_str(), [function = function, k](benchmark::State& s) { function(s, k); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
}

}  // namespace

int main(int argc, char** argv) {
  Register("Mixed2MB", 20);
  Register("Deep2MB", 10);
  Register("Flat100MB", 3);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
