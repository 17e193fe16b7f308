// LOAD XML of a generated level of 100,000 elements followed by a walk of
// every node through the commands, against the XML library parsing the same
// file with the same features and nothing else.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <runtime/plugin.h>
#include <runtime/runtime_strings.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace {

// Twenty thousand rooms of five elements each give the 100,000 elements under the single level
// element.
constexpr int kRooms = 20000;  // each room and its four items: 5 elements

// Writes the file on the first call only. The path string is allocated and never freed, so it can
// still be read when g_remove's destructor calls LevelFile during static destruction.
const std::string& LevelFile() {
  static const std::string* path = [] {
    // The process id in the name keeps runs going at the same time from writing the same file.
    auto* p = new std::string((std::filesystem::temp_directory_path() /
                               ("vorlith-bench-" + std::to_string(getpid()) + ".xml")).string());
    std::ofstream out(*p);
    out << "<level name='bench'>\n";
    for (int r = 0; r < kRooms; ++r) {
      out << " <room id='" << r << "' light='" << (r % 7) << "'>\n";
      for (int i = 0; i < 4; ++i)
        out << "  <item kind='k" << i << "' n='" << (r * 4 + i) << "'>thing " << i << "</item>\n";
      out << " </room>\n";
    }
    out << "</level>\n";
    // A failed write leaves the stream's fail state set, so one check after the last write covers
    // every write before it.
    if (!out) throw std::runtime_error("cannot write " + *p);
    return p;
  }();
  return *path;
}

// Deletes the file at program exit. The error_code overload keeps a missing file from throwing out
// of a destructor.
struct RemoveLevelFile {
  ~RemoveLevelFile() {
    std::error_code ignored;
    std::filesystem::remove(LevelFile(), ignored);
  }
} g_remove;

// Looks a command up by its name and argument-signature string, and throws if it is absent. F must
// match the command's real signature, since the cast does not check it.
template <class F>
F Export(runtime::Plugin& plugin, const char* name, const char* arguments) {
  const runtime::CommandEntry* entry = plugin.Find(name, arguments);
  if (!entry) throw std::runtime_error(std::string("no entry ") + name);
  return reinterpret_cast<F>(plugin.Address(*entry));
}

// The plugin is loaded and the exports are resolved before the timed loop, so only the load and
// the walk are measured.
void BM_LoadXmlAndWalk(benchmark::State& state) {
  runtime::Plugin plugin;
  std::string error;
  if (!plugin.Load("Vorlith.dll", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto loadXml = Export<void (*)(const char*, int32_t, uint32_t)>(plugin, "LOAD XML", "SLD");
  auto nodeCount = Export<int32_t (*)(int32_t)>(plugin, "XML NODE COUNT", "L");
  auto nodeType = Export<uint32_t (*)(int32_t, int32_t)>(plugin, "XML NODE TYPE", "LL");
  auto nodeName = Export<char* (*)(char*, int32_t, int32_t)>(plugin, "XML NODE NAME", "LL");
  auto nodeValue = Export<char* (*)(char*, int32_t, int32_t)>(plugin, "XML NODE VALUE", "LL");
  auto parentNode = Export<int32_t (*)(int32_t, int32_t)>(plugin, "XML PARENT NODE", "LL");
  auto childCount = Export<int32_t (*)(int32_t, int32_t)>(plugin, "XML CHILD NODE COUNT", "LL");
  auto attributeCount = Export<int32_t (*)(int32_t, int32_t)>(plugin, "XML ATTRIBUTE COUNT", "LL");
  auto attributeValue = Export<char* (*)(char*, int32_t, int32_t, int32_t)>(plugin, "XML ATTRIBUTE VALUE", "LLL");
  const std::string& path = LevelFile();
  int64_t nodes = 0;
  for (auto _ : state) {
    loadXml(path.c_str(), 1, 1);
    int32_t count = nodeCount(1);
    char* text = nullptr;  // each string result is the next call's oldString
    int64_t sum = 0;
    // Nodes are numbered 1 to count in document 1.
    for (int32_t n = 1; n <= count; ++n) {
      // Adding the integer results into sum, which goes through DoNotOptimize, keeps these calls
      // from being discarded as unused.
      sum += nodeType(1, n) + parentNode(1, n) + childCount(1, n);
      text = nodeName(text, 1, n);
      text = nodeValue(text, 1, n);
      int32_t attributes = attributeCount(1, n);
      for (int32_t a = 1; a <= attributes; ++a) text = attributeValue(text, 1, n, a);
    }
    // Each earlier string was handed back through the chain, so only the last result is still
    // held.
    runtime::FreeRuntimeString(text);
    benchmark::DoNotOptimize(sum);
    nodes += count;
  }
  // kAvgIterations divides the total by the iteration count, which reports the nodes per load.
  state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kAvgIterations);
}

// Creates the parser once and times only parseURI, with the same four features that the load uses.
void BM_LibraryParseOnly(benchmark::State& state) {
  using namespace xercesc;
  XMLPlatformUtils::Initialize();
  {
    DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(u"LS");
    DOMLSParser* parser = impl->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
    DOMConfiguration* config = parser->getDomConfig();
    config->setParameter(XMLUni::fgDOMNamespaces, true);
    config->setParameter(XMLUni::fgXercesSchema, true);
    config->setParameter(XMLUni::fgDOMValidateIfSchema, true);
    config->setParameter(XMLUni::fgDOMDatatypeNormalization, true);
    const std::string& path = LevelFile();
    for (auto _ : state) {
      // Releases the documents of earlier parses, so that memory does not pile up across
      // iterations.
      parser->resetDocumentPool();
      benchmark::DoNotOptimize(parser->parseURI(path.c_str()));
    }
    parser->release();
  }
  // The inner block has already released the parser, so no library object outlives Terminate.
  XMLPlatformUtils::Terminate();
}

BENCHMARK(BM_LibraryParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXmlAndWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
