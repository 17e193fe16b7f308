/*
 * Keeps the runtime's side of resource queries: a set of numbers in use for each kind, stored
 * image and matrix sizes, and a log of every ask made through AnswerExists, AnswerSize and
 * RecordCameraMove. Tables map each RuntimeFunction to a decorated export name and a library file,
 * and each ResourceKind to its script word. A list of resource libraries is loaded in order, and
 * each handle is written into the core block at its offset; unloading clears that word before
 * freeing the library. All of these records live in one Records object that is never destroyed.
 */
#include <runtime/resource_modules.h>

#include <array>
#include <cstring>
#include <map>
#include <set>

#include <host/core_data.h>
#include <runtime/core_block.h>

namespace runtime {
namespace {

// Pairs an export's decorated name with the library file that exports it.
struct FunctionInfo {
  const char* decoratedName;
  const char* library;
};

constexpr char kObjectLibrary[] = "OrvekObjectDebug.dll";
constexpr char kImageLibrary[] = "OrvekImageDebug.dll";
constexpr char kLightLibrary[] = "OrvekLightDebug.dll";
constexpr char kMatrixLibrary[] = "OrvekMatrixDebug.dll";
constexpr char kCameraLibrary[] = "OrvekCameraDebug.dll";

// Indexed by RuntimeFunction.
constexpr std::array<FunctionInfo, kRuntimeFunctionCount> kFunctions = {{
    {"?AnimationExist@@YAHH@Z", "OrvekAnimationDebug.dll"},
    {"?BitmapExist@@YAHH@Z", "OrvekBitmapDebug.dll"},
    {"?DLLExist@@YAHH@Z", "OrvekDLLDebug.dll"},
    {"?FileOpen@@YAHH@Z", "OrvekFileDebug.dll"},
    {"?GetExistEx@@YAHH@Z", kImageLibrary},
    {"?GetExistEx@@YAHH@Z", kLightLibrary},
    {"?GetExistEx@@YAHH@Z", kMatrixLibrary},
    {"?MemblockExist@@YAHH@Z", "OrvekMemblockDebug.dll"},
    {"?GetMeshExist@@YAHH@Z", kObjectLibrary},
    {"?GetMusicExist@@YAHH@Z", "OrvekMusicDebug.dll"},
    {"?GetExist@@YAHH@Z", kObjectLibrary},
    {"?GetExist@@YAHH@Z", "OrvekParticlesDebug.dll"},
    {"?GetSoundExist@@YAHH@Z", "OrvekSoundDebug.dll"},
    {"?GetExist@@YAHH@Z", "OrvekSpriteDebug.dll"},
    {"?GetExist@@YAHH@Z", "OrvekTerrainDebug.dll"},
    {"?GetWidth@@YAHH@Z", kImageLibrary},
    {"?GetHeight@@YAHH@Z", kImageLibrary},
    {"?GetWidth@@YAHH@Z", kMatrixLibrary},
    {"?GetDepth@@YAHH@Z", kMatrixLibrary},
    {"?GetXSegments@@YAHH@Z", kMatrixLibrary},
    {"?GetZSegments@@YAHH@Z", kMatrixLibrary},
    {"?MoveLeft@@YAXHM@Z", kCameraLibrary},
    {"?MoveRight@@YAXHM@Z", kCameraLibrary},
    {"?MoveUp@@YAXHM@Z", kCameraLibrary},
    {"?MoveDown@@YAXHM@Z", kCameraLibrary},
}};

// Position i holds the word for ResourceKind i. ParseResourceKind compares exactly, so case
// matters.
constexpr std::array<const char*, kResourceKindCount> kKindNames = {
    "ANIMATION", "BITMAP", "DLL",  "FILE",  "IMAGE",     "LIGHT", "MATRIX",  "MEMBLOCK",
    "MESH",      "MUSIC",  "OBJECT", "PARTICLES", "SOUND", "SPRITE", "TERRAIN",
};

struct MatrixSize {
  int32_t width = 0, depth = 0, xSegments = 0, zSegments = 0;
};

struct ImageSize {
  int32_t width = 0, height = 0;
};

// inUse holds one set per kind, indexed by ResourceKind. images and matrices are keyed by number,
// and each Set call overwrites the entry for that number.
struct Records {
  std::array<std::set<int32_t>, kResourceKindCount> inUse;
  std::map<int32_t, ImageSize> images;
  std::map<int32_t, MatrixSize> matrices;
  std::vector<RuntimeAsk> asks;
  std::vector<HMODULE> loadedModules;  // parallel to ResourceModuleFiles()
};

// Outlives every library: the runtime's libraries may unload late at exit.
Records& State() {
  // Heap-allocated and never deleted, so calls made during static teardown still find it.
  static auto* records = new Records;
  return *records;
}

size_t Index(ResourceKind kind) { return static_cast<size_t>(kind); }
size_t Index(RuntimeFunction function) { return static_cast<size_t>(function); }

}  // namespace

// This cast is correct only because the first rows of kFunctions are in kind order. For example,
// IMAGE (index 4) gives the GetExistEx row for the image library.
RuntimeFunction ExistsFunction(ResourceKind kind) { return static_cast<RuntimeFunction>(Index(kind)); }

bool ParseResourceKind(const std::string& word, ResourceKind* kind) {
  for (size_t i = 0; i < kKindNames.size(); ++i) {
    if (word == kKindNames[i]) {
      *kind = static_cast<ResourceKind>(i);
      return true;
    }
  }
  return false;
}

const char* DecoratedName(RuntimeFunction function) { return kFunctions[Index(function)].decoratedName; }
const char* LibraryFileName(RuntimeFunction function) { return kFunctions[Index(function)].library; }

void SetResourceInUse(ResourceKind kind, int32_t number, bool inUse) {
  // A set ignores duplicates, so marking a number in use twice and clearing it once leaves it
  // unused.
  auto& numbers = State().inUse[Index(kind)];
  if (inUse) {
    numbers.insert(number);
  } else {
    numbers.erase(number);
  }
}

bool ResourceInUse(ResourceKind kind, int32_t number) { return State().inUse[Index(kind)].count(number) != 0; }

void SetImageSize(int32_t image, int32_t width, int32_t height) { State().images[image] = {width, height}; }

void SetMatrixSize(int32_t matrix, int32_t width, int32_t depth, int32_t xSegments, int32_t zSegments) {
  State().matrices[matrix] = {width, depth, xSegments, zSegments};
}

int32_t AnswerExists(ResourceKind kind, int32_t number) {
  // The ask is logged before the answer is given, with 0 in its third field. The answer is 1 or 0.
  State().asks.push_back({ExistsFunction(kind), number, 0});
  return ResourceInUse(kind, number) ? 1 : 0;
}

int32_t AnswerSize(RuntimeFunction query, int32_t number) {
  Records& s = State();
  s.asks.push_back({query, number, 0});
  auto image = s.images.find(number);
  auto matrix = s.matrices.find(number);
  bool hasImage = image != s.images.end();
  bool hasMatrix = matrix != s.matrices.end();
  // A number missing from the relevant map, or a query that is not a size query, answers 0 but is
  // still logged.
  switch (query) {
    case RuntimeFunction::ImageWidth: return hasImage ? image->second.width : 0;
    case RuntimeFunction::ImageHeight: return hasImage ? image->second.height : 0;
    case RuntimeFunction::MatrixWidth: return hasMatrix ? matrix->second.width : 0;
    case RuntimeFunction::MatrixDepth: return hasMatrix ? matrix->second.depth : 0;
    case RuntimeFunction::MatrixXSegments: return hasMatrix ? matrix->second.xSegments : 0;
    case RuntimeFunction::MatrixZSegments: return hasMatrix ? matrix->second.zSegments : 0;
    default: return 0;
  }
}

void RecordCameraMove(RuntimeFunction move, int32_t camera, float distance) {
  uint32_t bits;
  // The float's bits go unchanged into the 32-bit field, so 1.0f is kept as its exact bit pattern
  // rather than converted to the integer 1.
  std::memcpy(&bits, &distance, sizeof bits);
  State().asks.push_back({move, camera, bits});
}

const std::vector<RuntimeAsk>& RuntimeAsks() { return State().asks; }

// Returns the numbers in the order they were asked, duplicates included.
std::vector<int32_t> NumbersAsked(RuntimeFunction function) {
  std::vector<int32_t> numbers;
  for (const RuntimeAsk& ask : State().asks)
    if (ask.function == function) numbers.push_back(ask.number);
  return numbers;
}

void ClearRuntimeAsks() { State().asks.clear(); }

// loadedModules is left alone, so resetting the records unloads no libraries.
void ResetResourceRecords() {
  Records& s = State();
  for (auto& numbers : s.inUse) numbers.clear();
  s.images.clear();
  s.matrices.clear();
  s.asks.clear();
}

// Each file is paired with the core-block offset that its handle is written to.
const std::vector<ResourceModuleFile>& ResourceModuleFiles() {
  static const auto* files = new std::vector<ResourceModuleFile>{
      {core_data::kSpriteModule, "OrvekSpriteDebug.dll"},
      {core_data::kImageModule, kImageLibrary},
      {core_data::kDLLModule, "OrvekDLLDebug.dll"},
      {core_data::kFileModule, "OrvekFileDebug.dll"},
      {core_data::kMemblockModule, "OrvekMemblockDebug.dll"},
      {core_data::kBitmapModule, "OrvekBitmapDebug.dll"},
      {core_data::kAnimationModule, "OrvekAnimationDebug.dll"},
      {core_data::kObjectModule, kObjectLibrary},
      {core_data::kParticlesModule, "OrvekParticlesDebug.dll"},
      {core_data::kSoundModule, "OrvekSoundDebug.dll"},
      {core_data::kMusicModule, "OrvekMusicDebug.dll"},
      {core_data::kTerrainModule, "OrvekTerrainDebug.dll"},
  };
  return *files;
}

bool LoadResourceModules(std::string* error) {
  const auto& files = ResourceModuleFiles();
  auto& loaded = State().loadedModules;
  // resize keeps the handles already present and adds null slots, so a repeat call loads only the
  // slots that are still empty.
  loaded.resize(files.size(), nullptr);
  for (size_t i = 0; i < files.size(); ++i) {
    if (loaded[i]) continue;
    HMODULE module = LoadLibraryA(files[i].fileName);
    // Loading stops at the first failure, and the modules loaded before it stay loaded and
    // recorded in the core block.
    if (!module) {
      if (error) *error = std::string("cannot load ") + files[i].fileName;
      return false;
    }
    loaded[i] = module;
    SetCoreModuleHandle(files[i].offset, module);
  }
  return true;
}

void UnloadResourceModules() {
  const auto& files = ResourceModuleFiles();
  auto& loaded = State().loadedModules;
  for (size_t i = 0; i < loaded.size(); ++i) {
    if (!loaded[i]) continue;
    // The core-block word is cleared before FreeLibrary, so it never names a module that has been
    // unloaded.
    SetCoreModuleHandle(files[i].offset, nullptr);
    FreeLibrary(loaded[i]);
    loaded[i] = nullptr;
  }
}

}  // namespace runtime
